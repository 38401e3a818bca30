#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QString>
#include <QStringList>

// The model's values in the forms QML reads: text as QString, an absent text as "", an absent
// number as -1 (no number shown is ever negative), numbers as double (what JavaScript holds).
namespace velmora::QmlValues {

inline QString text(std::string_view s)
{
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

inline QString text(const std::string& s)
{
    return text(std::string_view(s));
}

inline QString text(const std::optional<std::string>& s)
{
    return s ? text(*s) : QString();
}

inline QStringList texts(const std::vector<std::string>& list)
{
    QStringList out;
    out.reserve(qsizetype(list.size()));
    for (const auto& s : list)
        out << text(s);
    return out;
}

template <class N>
double number(const std::optional<N>& n)
{
    return n ? double(*n) : -1.0;
}

} // namespace velmora::QmlValues
