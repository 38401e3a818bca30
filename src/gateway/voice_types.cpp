/*
 * Builds the voice API's answers: JSON and plain text share one helper that forbids caching, while
 * the answer for a caller who has left carries just a status and the dropped mark, which tells the
 * server to send nothing.
 */
#include "gateway/voice_types.hpp"

#include <utility>

namespace velmora {

namespace {

VoiceResponse typed(int status, const char* contentType, std::string body)
{
    VoiceResponse response;
    response.status = status;
    response.headers = {{"content-type", contentType}, {"cache-control", "no-store"}};
    response.body = std::move(body);
    return response;
}

} // namespace

VoiceResponse VoiceResponse::json(int status, std::string text)
{
    return typed(status, "application/json; charset=utf-8", std::move(text));
}

VoiceResponse VoiceResponse::text(int status, std::string text)
{
    return typed(status, "text/plain; charset=utf-8", std::move(text));
}

VoiceResponse VoiceResponse::gone()
{
    VoiceResponse response;
    response.status = 499;
    response.dropped = true;
    return response;
}

} // namespace velmora
