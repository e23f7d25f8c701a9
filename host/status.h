#pragma once

#include <string>
#include <utility>

namespace kavrel {

// The outcome of an operation that can fail: ok, or a code with a message that says what and why.
class [[nodiscard]] Status {
 public:
  enum class Code { kOk, kNotFound, kIoError, kInvalid, kBusy };

  Status() = default;
  static Status ok() { return Status(); }
  static Status notFound(std::string message) { return Status(Code::kNotFound, std::move(message)); }
  static Status ioError(std::string message) { return Status(Code::kIoError, std::move(message)); }
  static Status invalid(std::string message) { return Status(Code::kInvalid, std::move(message)); }
  // Another program holds the file for a moment (a virus scanner, a search indexer): worth a retry.
  static Status busy(std::string message) { return Status(Code::kBusy, std::move(message)); }

  bool isOk() const { return code_ == Code::kOk; }
  bool isNotFound() const { return code_ == Code::kNotFound; }
  bool isBusy() const { return code_ == Code::kBusy; }
  Code code() const { return code_; }
  const std::string& message() const { return message_; }
  // Drops the status on purpose, the one way to do so: a comment beside the call says why a failure
  // there loses nothing.
  void ignoreError() const {}

 private:
  Status(Code code, std::string message) : code_(code), message_(std::move(message)) {}

  Code code_ = Code::kOk;
  std::string message_;
};

}  // namespace kavrel
