#include "ui/kit/tail_tint.hpp"

#include <algorithm>

#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

namespace velmora {

TailTint::TailTint(QObject* parent) : QObject(parent) {}

void TailTint::setDocument(QQuickTextDocument* document)
{
    if (document_ == document)
        return;
    document_ = document;
    emit changed();
    apply();
}

void TailTint::setLength(int length)
{
    if (length_ == length)
        return;
    length_ = length;
    emit changed();
    apply();
}

void TailTint::setColor(const QColor& color)
{
    if (color_ == color)
        return;
    color_ = color;
    emit changed();
    apply();
}

void TailTint::apply()
{
    // The edit tells of the format change as a change of its text, which may call here again.
    if (applying_ || !document_ || length_ <= 0 || !color_.isValid())
        return;
    QTextDocument* doc = document_->textDocument();
    if (!doc)
        return;
    // The last position is the document's closing paragraph mark, not a character of the text.
    const int end = doc->characterCount() - 1;
    const int start = std::max(0, end - length_);
    if (start >= end)
        return;
    QTextCursor cursor(doc);
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    QTextCharFormat format;
    format.setForeground(color_);
    applying_ = true;
    cursor.mergeCharFormat(format);
    applying_ = false;
}

} // namespace velmora
