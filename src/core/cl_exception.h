#pragma once

#include <exception>

class CLException;

// The one type the library throws; owns one reference to its CLException.
class cl_exception : public std::exception {
public:
    explicit cl_exception(CLException* exception) : _exception(exception) {}
    cl_exception(const cl_exception& other);
    cl_exception(cl_exception&& other) noexcept;
    cl_exception& operator=(const cl_exception&) = delete;
    ~cl_exception() override;

    CLException* exception() const { return _exception; }
    // "<name>: <reason>", valid until the next call or the end of this value.
    const char* what() const noexcept override;

private:
    CLException* _exception;
    mutable char* _what = nullptr;
};
