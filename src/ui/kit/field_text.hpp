#pragma once

#include <limits>

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace velmora {

// The value of a Field: at most `maxLength` user-perceived characters (grapheme clusters, never
// split). A longer value is cut before it is stored, so nothing bound to `text` ever sees it.
class FieldText : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(int maxLength READ maxLength WRITE setMaxLength NOTIFY maxLengthChanged)

public:
    explicit FieldText(QObject* parent = nullptr) : QObject(parent) {}

    const QString& text() const { return text_; }
    void setText(const QString& text);
    int maxLength() const { return maxLength_; }
    // A negative limit counts as 0. The value already held stays until it next changes.
    void setMaxLength(int maxLength);

    // The first `maxLength` user-perceived characters of `text`.
    static QString limited(const QString& text, int maxLength);

signals:
    void textChanged();
    void maxLengthChanged();

private:
    QString text_;
    int maxLength_ = std::numeric_limits<int>::max();
};

} // namespace velmora
