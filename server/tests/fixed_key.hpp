#pragma once
// A fixed RSA public key for registering devices: generating one in every
// test process or benchmark run would cost seconds.

#include <string>

namespace devserver::testing {

inline const std::string& rsa_public_key_pem() {
    static const std::string pem =
        "-----BEGIN PUBLIC KEY-----\n"
        "MIIBIjANBgkqhkiG9w0BAQEFAAOCAQ8AMIIBCgKCAQEAsPXyJQuhUPLOMXhiseAo\n"
        "DgmgoiEdaZjhcdJEcbRmwnTKiYQ5lu+Ne4Pill291YAqcgCc4Ud0drN8VzLLH2fo\n"
        "vG5X1tOVaqrB+7rBo7JTFhUx0By7Z/XtWEwkLhMg6T2XCp62tlcIBSpvTtV3OyDO\n"
        "yKk9e2b3mzOTLJ/1YpKQ5LdXVFNjhWUdUuxrGvdg20AmjM6juLyyWXK0OTVgugk1\n"
        "PE5FM1nk6VaHT4nTcSi87MYzWt4BCT5Smw/gr7EojI9/EURUWYr8EIdVGIaXAyGG\n"
        "l/Qowyp4pTL/qxKmjaSmfMWzxyZGQFl6eMS9RYKcIXCl88FcGRmYwP3HBPuggwIf\n"
        "0QIDAQAB\n"
        "-----END PUBLIC KEY-----\n";
    return pem;
}

} // namespace devserver::testing
