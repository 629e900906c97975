#pragma once
// The client's failures, as typed exceptions. A failure is never a made-up HTTP status and is
// never swallowed. Each one nests what caused it (std::nested_exception), so a caller can walk
// the chain with std::rethrow_if_nested.
//   ApiError       - the server answered with a status outside 2xx: status, gRPC code, message;
//                    what() is "HTTP {status} status={StatusName} {raw body}"
//   TimeoutError   - no answer within the time limit ("timed out")
//   CancelledError - the caller cancelled
//   TransportError - no HTTP answer at all ("network error: …"), or a refused address
//   ReplyError     - a 2xx answer the client cannot read
//   SocketError    - the realtime socket: connect, transport, heartbeat, disconnected, or an
//                    `error` envelope of the server (codes 0–7)

#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/net/http_client.h"

namespace Quillmoor::Platform::Nakama {

class NakamaError : public std::runtime_error, public std::nested_exception {
public:
    explicit NakamaError(const std::string& text) : std::runtime_error(text) {}
};

// "BadRequest", "Unauthorized", … as the usual HTTP status names; the number for others.
std::string HttpStatusName(long status);

class ApiError : public NakamaError {
public:
    // gRPC code -1: the body held none (an HTML page, an empty body).
    ApiError(long status, int grpcCode, std::string message, std::string_view rawBody);
    long Status() const { return status_; }
    int GrpcCode() const { return grpcCode_; }
    const std::string& Message() const { return message_; }
    // Reads `code` and `message` of a Nakama error body.
    static ApiError FromReply(long status, std::string_view body);

private:
    long status_;
    int grpcCode_;
    std::string message_;
};

class TimeoutError : public NakamaError {
public:
    explicit TimeoutError(const std::string& what) : NakamaError(what + " timed out") {}
};

class CancelledError : public NakamaError {
public:
    explicit CancelledError(const std::string& what) : NakamaError(what + " was cancelled") {}
};

class TransportError : public NakamaError {
public:
    TransportError(Net::HttpTransportError kind, const std::string& text)
        : NakamaError("network error: " + text), kind_(kind) {}
    Net::HttpTransportError Kind() const { return kind_; }

private:
    Net::HttpTransportError kind_;
};

class ReplyError : public NakamaError {
public:
    explicit ReplyError(const std::string& text) : NakamaError("unreadable reply: " + text) {}
};

enum class SocketErrorKind { Connect, Transport, Heartbeat, Disconnected, Server };
const char* ToString(SocketErrorKind kind);

// Codes of the server's `error` envelope.
enum class SocketErrorCode {
    RuntimeException = 0,
    UnrecognizedPayload = 1,
    MissingPayload = 2,
    BadInput = 3,
    MatchNotFound = 4,
    MatchJoinRejected = 5,
    RuntimeFunctionNotFound = 6,
    RuntimeFunctionException = 7,
};
const char* SocketErrorCodeName(int code);

class SocketError : public NakamaError {
public:
    // `code` is the server's error code for Server errors, -1 otherwise.
    SocketError(SocketErrorKind kind, const std::string& message, int code = -1);
    SocketErrorKind Kind() const { return kind_; }
    int Code() const { return code_; }
    const std::string& Message() const { return message_; }

private:
    SocketErrorKind kind_;
    int code_;
    std::string message_;
};

}  // namespace Quillmoor::Platform::Nakama
