#pragma once

#include <limits>

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace velmora {

// The length limit of a Field: at most `maxLength` user-perceived characters (grapheme clusters,
// never split), so an emoji with a skin tone or a letter with a combining accent counts as one.
class FieldText : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(int maxLength READ maxLength WRITE setMaxLength NOTIFY maxLengthChanged)

public:
    explicit FieldText(QObject* parent = nullptr) : QObject(parent) {}

    int maxLength() const { return maxLength_; }
    // A negative limit counts as 0.
    void setMaxLength(int maxLength);

    // What of `text` the field keeps: its first `maxLength` characters.
    Q_INVOKABLE QString kept(const QString& text) const { return limited(text, maxLength_); }
    static QString limited(const QString& text, int maxLength);

signals:
    void maxLengthChanged();

private:
    int maxLength_ = std::numeric_limits<int>::max();
};

} // namespace velmora
