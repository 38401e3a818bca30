#pragma once

#include <vector>

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// A large title made from a template in which "{bot}" and "{siri}" stand for the two services:
// each becomes its picture and name on one line, or a plain name where the title wraps.
namespace velmora::Hero {

struct Part {
    enum class Kind { text, bot, siri };
    Kind kind = Kind::text;
    QString text;  // only for a text part: never empty

    bool operator==(const Part&) const = default;
};

// The template split at every exact "{bot}" and "{siri}", in order; no empty text parts.
std::vector<Part> parts(const QString& title);
// What assistive technology reads: the template with the tokens replaced by the two names.
QString label(const QString& title);
// The wrapping form: the text parts and the names given for the tokens. A title wraps only at its
// spaces and where a name meets the text: a run of Chinese, Japanese or Korean letters in a text
// part is held together by word joiners, so that no line breaks inside a word such as 話そう.
QString wrapped(const std::vector<Part>& parts, const QString& botName, const QString& siriName);
// `text` with a word joiner between every two neighbouring letters of those scripts.
QString heldTogether(const QString& text);

// The pictures and the space after them scale with the font size; a picture's centre sits
// `lift` above the text's baseline.
inline double pictureSide(double size) { return 1.1 * size; }
inline double gap(double size) { return 0.22 * size; }
inline double lift(double size) { return 0.35 * size; }

} // namespace velmora::Hero

namespace velmora {

// Hero's rules for QML: the parts ({kind: "text"|"bot"|"siri", text}), the label, the wrapped
// text and the metrics at `size`.
class HeroRules : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)
    Q_PROPERTY(double size READ size WRITE setSize NOTIFY sizeChanged)
    // The names of the wrapped form, already looked up.
    Q_PROPERTY(QString botName READ botName WRITE setBotName NOTIFY namesChanged)
    Q_PROPERTY(QString siriName READ siriName WRITE setSiriName NOTIFY namesChanged)
    Q_PROPERTY(QVariantList parts READ partList NOTIFY titleChanged)
    // Some token makes a picture.
    Q_PROPERTY(bool pictured READ pictured NOTIFY titleChanged)
    Q_PROPERTY(QString label READ label NOTIFY titleChanged)
    Q_PROPERTY(QString wrapped READ wrapped NOTIFY wrappedChanged)
    Q_PROPERTY(double pictureSide READ pictureSide NOTIFY sizeChanged)
    Q_PROPERTY(double gap READ gap NOTIFY sizeChanged)
    Q_PROPERTY(double lift READ lift NOTIFY sizeChanged)

public:
    explicit HeroRules(QObject* parent = nullptr) : QObject(parent) {}

    QString title() const { return title_; }
    void setTitle(const QString& title);
    double size() const { return size_; }
    void setSize(double size);
    QString botName() const { return botName_; }
    void setBotName(const QString& name);
    QString siriName() const { return siriName_; }
    void setSiriName(const QString& name);

    QVariantList partList() const;
    bool pictured() const;
    QString label() const { return Hero::label(title_); }
    QString wrapped() const { return Hero::wrapped(Hero::parts(title_), botName_, siriName_); }
    double pictureSide() const { return Hero::pictureSide(size_); }
    double gap() const { return Hero::gap(size_); }
    double lift() const { return Hero::lift(size_); }

signals:
    void titleChanged();
    void sizeChanged();
    void namesChanged();
    void wrappedChanged();

private:
    QString title_;
    double size_ = 0;
    QString botName_;
    QString siriName_;
};

} // namespace velmora
