/*
 * Decodes the bot service's session and send-result objects and supplies the default heap-handed
 * history read. Both decoders refuse a non-object before touching the target, then reset it, so a
 * reused target keeps nothing from an earlier body.
 */
#include "core/bot/bdk_client.hpp"

#include <nlohmann/json.hpp>
#include <utility>

#include "core/store/json_field.hpp"

namespace velmora {

void from_json(const nlohmann::json& j, NamedSession& out)
{
    if (!j.is_object())
        throw DecodeError("expected a session object");
    out = NamedSession {};
    auto it = j.find("id");
    if (it != j.end()) {
        try {
            out.id = it->get<LooseString>().value;
        } catch (const DecodeError&) {
            // An unreadable id is an empty id; the caller checks it.
        }
    }
    out.name = JsonField::lenientString(j, "name");
    out.createdAtMs = JsonField::lenientNumber(j, "createdAtMs");
    // An unreadable cursor is dropped like a missing one, and the session still decodes.
    it = j.find("latestUpdatedSeq");
    if (it != j.end()) {
        try {
            out.latestUpdatedSeq = it->get<LooseString>().value;
        } catch (const DecodeError&) {
        }
    }
}

void from_json(const nlohmann::json& j, SendResult& out)
{
    if (!j.is_object())
        throw DecodeError("expected a send result object");
    out = SendResult {};
    auto it = j.find("delivery");
    // Missing and null both leave delivery unset.
    if (it == j.end() || it->is_null())
        return;
    if (!it->is_string())
        throw DecodeError("expected delivery to be a string");
    out.delivery = it->get<std::string>();
}

asio::awaitable<std::unique_ptr<HistoryPage>> BdkClient::getEntriesOnHeap(std::string sessionId,
                                                                          std::string afterUpdatedSeq)
{
    // The read finishes before the allocation, so a failed read throws from here instead of
    // yielding a null pointer.
    co_return std::make_unique<HistoryPage>(co_await getEntries(std::move(sessionId), std::move(afterUpdatedSeq)));
}

} // namespace velmora
