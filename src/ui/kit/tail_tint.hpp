#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QQuickTextDocument>
#include <QtQml/qqmlregistration.h>

namespace velmora {

// Colours the last `length` characters of a plain-text TextEdit, so that a remark can follow
// outside text on its last line without the text ever being read as markup:
// TextEdit { id: e; textFormat: TextEdit.PlainText; onTextChanged: tint.apply() }
// TailTint { id: tint; document: e.textDocument; length: 12; color: Theme.muted }
class TailTint : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QQuickTextDocument* document READ document WRITE setDocument NOTIFY changed)
    Q_PROPERTY(int length READ length WRITE setLength NOTIFY changed)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY changed)

public:
    explicit TailTint(QObject* parent = nullptr);

    QQuickTextDocument* document() const { return document_; }
    void setDocument(QQuickTextDocument* document);
    int length() const { return length_; }
    void setLength(int length);
    QColor color() const { return color_; }
    void setColor(const QColor& color);

    // Colours the tail of the text as it is now; the text's own colour stays on the rest.
    Q_INVOKABLE void apply();

signals:
    void changed();

private:
    QPointer<QQuickTextDocument> document_;
    int length_ = 0;
    QColor color_;
    bool applying_ = false;
};

} // namespace velmora
