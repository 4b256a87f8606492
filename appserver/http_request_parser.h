// One HTTP/1.x request read from a connection's bytes, within fixed bounds: the
// header block (request line included) in bytes and in fields, and the body in bytes.
// Only the fields the server acts on are kept, so a request costs its body and a few
// short texts, however many fields it carries.
#pragma once

#include <boost/beast/http/basic_parser.hpp>
#include <cstddef>
#include <cstdint>
#include <string>

namespace veltra {

class HttpRequestParser : public boost::beast::http::basic_parser<true> {
  public:
    struct Limits {
        size_t headerBytes = 16 * 1024;
        int headerFields = 100;
        size_t bodyBytes = 64 * 1024;
    };

    // Errors put() reports besides the library's: more header fields than allowed
    // (reported as the library's header_limit, the same as too many header bytes); a
    // Transfer-Encoding whose last coding is not chunked, or that names chunked twice,
    // or a coding besides chunked that the server cannot undo (bad_transfer_encoding:
    // UnknownCoding() tells the last apart). Without such a check the library reads a
    // request with any other coding as having no body.
    explicit HttpRequestParser(const Limits& limits);

    boost::beast::http::verb Method() const { return method; }
    const std::string& Target() const { return target; }
    int Version() const { return version; }
    const std::string& Range() const { return range; }
    const std::string& ContentType() const { return contentType; }
    bool ExpectsContinue() const { return expectContinue; }
    // The request was refused for a transfer coding other than chunked before a final
    // chunked one (a coding the server does not implement, rather than a malformed one).
    bool UnknownCoding() const { return unknownCoding; }
    const std::string& Body() const { return body; }
    std::string& Body() { return body; }

  private:
    void on_request_impl(boost::beast::http::verb method, boost::beast::string_view methodText,
                         boost::beast::string_view target, int version,
                         boost::beast::error_code& ec) override;
    void on_response_impl(int, boost::beast::string_view, int,
                          boost::beast::error_code& ec) override;
    void on_field_impl(boost::beast::http::field name, boost::beast::string_view nameText,
                       boost::beast::string_view value, boost::beast::error_code& ec) override;
    void on_header_impl(boost::beast::error_code& ec) override;
    void on_body_init_impl(const boost::optional<std::uint64_t>& length,
                           boost::beast::error_code& ec) override;
    std::size_t on_body_impl(boost::beast::string_view data, boost::beast::error_code& ec) override;
    void on_chunk_header_impl(std::uint64_t, boost::beast::string_view,
                              boost::beast::error_code&) override {}
    std::size_t on_chunk_body_impl(std::uint64_t, boost::beast::string_view data,
                                   boost::beast::error_code& ec) override;
    void on_finish_impl(boost::beast::error_code&) override {}

    Limits limits;
    boost::beast::http::verb method = boost::beast::http::verb::unknown;
    std::string target;
    int version = 11;
    int fields = 0;
    std::string range;
    std::string contentType;
    bool expectContinue = false;
    // The transfer codings named so far, in order: how many, how many of them chunked,
    // and whether the last one is chunked.
    int codings = 0;
    int chunkedCodings = 0;
    bool lastIsChunked = false;
    bool codingsValid = true;
    bool unknownCoding = false;
    std::string body;
};

}  // namespace veltra
