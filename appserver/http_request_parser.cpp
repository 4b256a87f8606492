// The bounded request reader on top of Boost.Beast's HTTP parser.
#include "appserver/http_request_parser.h"

#include <boost/beast/http/error.hpp>
#include <boost/beast/http/field.hpp>
#include <boost/beast/http/rfc7230.hpp>
#include <boost/beast/http/verb.hpp>

namespace veltra {

namespace http = boost::beast::http;

// Hands the byte limits to the base parser so it refuses oversized headers and bodies itself.
// eager(true) lets one put() continue from the header into the body when those bytes are already
// there. The field count is enforced in on_field_impl.
HttpRequestParser::HttpRequestParser(const Limits& limits) : limits(limits) {
    header_limit(static_cast<std::uint32_t>(limits.headerBytes));
    body_limit(static_cast<std::uint64_t>(limits.bodyBytes));
    eager(true);
}

void HttpRequestParser::on_request_impl(http::verb method, boost::beast::string_view,
                                        boost::beast::string_view target, int version,
                                        boost::beast::error_code&) {
    this->method = method;
    // Copies the target into an owned string so it outlives the callback's view.
    this->target.assign(target.data(), target.size());
    this->version = version;
}

void HttpRequestParser::on_response_impl(int, boost::beast::string_view, int,
                                         boost::beast::error_code& ec) {
    // A status line where a request line belongs is refused as bad_method.
    ec = http::error::bad_method;
}

void HttpRequestParser::on_field_impl(http::field name, boost::beast::string_view,
                                      boost::beast::string_view value,
                                      boost::beast::error_code& ec) {
    // Counts the field before looking at its name, so with the default limit of 100 the 101st
    // field stops parsing with header_limit, whatever field it is.
    if (++fields > limits.headerFields) {
        ec = http::error::header_limit;
        return;
    }
    if (name == http::field::range) {
        range.assign(value.data(), value.size());
    } else if (name == http::field::content_type) {
        contentType.assign(value.data(), value.size());
    } else if (name == http::field::expect) {
        // The length test skips the case-insensitive compare for any value that is not 12 bytes
        // long. A later Expect field overwrites an earlier one.
        expectContinue = value.size() == 12 && boost::beast::iequals(value, "100-continue");
    } else if (name == http::field::transfer_encoding) {
        // Several fields make one list; empty elements do not count.
        const http::opt_token_list list{value};
        if (!http::validate_list(list)) codingsValid = false;
        for (const boost::beast::string_view coding : list) {
            // Rewritten for each coding across all Transfer-Encoding fields, so at the end it
            // tells whether the final coding of the combined list is chunked.
            lastIsChunked = boost::beast::iequals(coding, "chunked");
            ++codings;
            if (lastIsChunked) ++chunkedCodings;
        }
        // A field without any coding is malformed too.
        if (list.begin() == list.end()) codingsValid = false;
    }
}

void HttpRequestParser::on_header_impl(boost::beast::error_code& ec) {
    // With no Transfer-Encoding at all, the base parser decides the body from Content-Length or
    // reads none.
    if (codings == 0 && codingsValid) return;
    // "chunked, gzip" fails because the last coding is not chunked, and "chunked, chunked" fails
    // because chunkedCodings is 2. "gzip, chunked" passes this test and is marked as an unknown
    // coding below.
    if (!codingsValid || !lastIsChunked || chunkedCodings != 1) {
        ec = http::error::bad_transfer_encoding;
    } else if (codings > 1) {
        unknownCoding = true;
        ec = http::error::bad_transfer_encoding;
    }
}

void HttpRequestParser::on_body_init_impl(const boost::optional<std::uint64_t>& length,
                                          boost::beast::error_code&) {
    // Reserves memory only for a declared length within the limit, so a huge Content-Length
    // allocates nothing before the body limit refuses it.
    if (length && *length <= limits.bodyBytes) body.reserve(static_cast<size_t>(*length));
}

std::size_t HttpRequestParser::on_body_impl(boost::beast::string_view data,
                                            boost::beast::error_code& ec) {
    // Checks the running total before appending, so a body that would pass bodyBytes keeps none of
    // the offending piece. Returning 0 means nothing was consumed.
    if (body.size() + data.size() > limits.bodyBytes) {
        ec = http::error::body_limit;
        return 0;
    }
    body.append(data.data(), data.size());
    return data.size();
}

std::size_t HttpRequestParser::on_chunk_body_impl(std::uint64_t, boost::beast::string_view data,
                                                  boost::beast::error_code& ec) {
    // Chunk payloads go into the same body, under the same limit, with no trace of the chunk
    // boundaries.
    return on_body_impl(data, ec);
}

}  // namespace veltra
