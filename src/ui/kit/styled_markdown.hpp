#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace velmora {

// Markdown shown by a Text: converted to the small HTML subset of Text.StyledText, which wraps
// and sizes in layouts like plain text (a Markdown or rich Text keeps a stale size there).
// Emphasis, strong emphasis and links keep their look; paragraphs and list items each start a
// line; HTML inside the Markdown is text, never markup.
class StyledMarkdown : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit StyledMarkdown(QObject* parent = nullptr) : QObject(parent) {}

    Q_INVOKABLE static QString from(const QString& markdown);
    // Plain texts around one link, joined so that they wrap as one paragraph: `gap` before the
    // link (the language's space between sentences), a space after it. The texts are shown as
    // text, the link opens `href`.
    Q_INVOKABLE static QString withLink(const QString& before, const QString& link, const QString& href,
                                        const QString& after, const QString& gap);
};

} // namespace velmora
