#pragma once

#include <QList>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace velmora {

// What a child of a ChunkStack tells it: which slot of the stack's order it stands for.
class ChunkStackAttached : public QObject {
    Q_OBJECT
    QML_ANONYMOUS

    Q_PROPERTY(int slot READ slot WRITE setSlot NOTIFY slotChanged)

public:
    explicit ChunkStackAttached(QObject* parent) : QObject(parent) {}

    int slot() const { return slot_; }
    void setSlot(int slot);

signals:
    void slotChanged();

private:
    int slot_ = -1;
};

// Stacks its visible children top to bottom in the order `order` gives, by the slot each names
// (ChunkStack.slot), `spacing` apart between those of some height; children of no listed slot stay
// where they are. Their order changes without a change of the child list, which the scene graph
// would rebuild under every child. Its implicit height is the stack's.
class ChunkStack : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    // Qualified: the type registration needs the name as the types file spells it.
    QML_ATTACHED(velmora::ChunkStackAttached)

    Q_PROPERTY(QList<int> order READ order WRITE setOrder NOTIFY orderChanged)
    Q_PROPERTY(qreal spacing READ spacing WRITE setSpacing NOTIFY spacingChanged)

public:
    explicit ChunkStack(QQuickItem* parent = nullptr);

    static velmora::ChunkStackAttached* qmlAttachedProperties(QObject* object);

    const QList<int>& order() const { return order_; }
    void setOrder(const QList<int>& order);
    qreal spacing() const { return spacing_; }
    void setSpacing(qreal spacing);

signals:
    void orderChanged();
    void spacingChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData& data) override;
    void updatePolish() override;

private:
    void watch(QQuickItem* child);

    QList<int> order_;
    qreal spacing_ = 0;
};

} // namespace velmora
