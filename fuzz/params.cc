// The percent-decoder and the parameter splitter of the web daemon: a query
// string or body of any bytes.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "http_request.h"
#include "request.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string_view text(reinterpret_cast<const char *>(data), size);

    std::string decoded = webapid::percent_decode(text);
    if (decoded.size() > webapid::kParamValueMax || decoded.size() > size) std::abort();

    webapid::Request req;
    webapid::parse_params(text, req);
    size_t pieces = 0;
    for (char c : text)
        pieces += c == '=';
    if (req.params.size() > pieces) std::abort();
    for (const auto &[name, value] : req.params)
        if (name.find_first_of("&=") != std::string::npos || value.size() > webapid::kParamValueMax)
            std::abort();
    req.param("opt");
    req.function();
    return 0;
}
