/*
 * Turns a JSON value into reply text in steps: refuse non-finite numbers, make whole floats
 * integers in a copy, dump, then escape slashes.
 */
#include "gateway/control_json.hpp"

#include <nlohmann/json.hpp>

#include "core/store/file_util.hpp"
#include "core/store/json_field.hpp"

namespace velmora::ControlJson {

namespace {

void wholeNumbersAsIntegers(nlohmann::json& value)
{
    if (value.is_number_float()) {
        if (const auto n = JsonField::exactInteger(value.get<double>()))
            value = *n;
        return;
    }
    if (value.is_structured())
        for (auto& item : value)
            wholeNumbersAsIntegers(item);
}

} // namespace

std::string encode(const nlohmann::json& value)
{
    FileUtil::checkFinite(value);
    nlohmann::json copy = value;
    wholeNumbersAsIntegers(copy);
    // The replace handler matters: the default one throws on invalid UTF-8.
    const std::string text = copy.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    // Outside strings JSON has no "/", so every one is inside a string.
    std::string out;
    out.reserve(text.size() + 8);
    for (const char c : text) {
        if (c == '/')
            out += '\\';
        out += c;
    }
    return out;
}

} // namespace velmora::ControlJson
