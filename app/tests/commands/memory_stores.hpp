// Stores for the command tests: the token and the device key in memory, the
// settings record in a file of the test's own temporary directory. Nothing
// here reaches a keyring.
#pragma once

#include "commands/services.hpp"
#include "platform/settings.hpp"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace inkwarden::commands_test {

class MemoryTokens {
public:
    explicit MemoryTokens(std::optional<std::string> token = std::nullopt) : token_(std::move(token)) {}

    // Runs before every read, outside the store's lock: a test can make a
    // read wait, as one waits on the keyring's unlock prompt.
    void before_read(std::function<void()> hook) {
        std::lock_guard guard(mutex_);
        before_read_ = std::move(hook);
    }
    std::optional<std::string> token() const {
        std::lock_guard guard(mutex_);
        return token_;
    }
    std::size_t reads() const { return reads_; }

    // The store the commands use; it refers to this object, which must
    // outlive it.
    commands::TokenStore store() {
        return {
            .load = [this] { return load(); },
            .store = [this](std::string_view token) -> std::expected<void, std::string> {
                std::lock_guard guard(mutex_);
                token_ = std::string(token);
                return {};
            },
            .clear =
                [this] {
                    std::lock_guard guard(mutex_);
                    token_.reset();
                },
            .remove = [this]() -> std::expected<void, std::string> {
                std::lock_guard guard(mutex_);
                token_.reset();
                return {};
            },
        };
    }

private:
    std::optional<std::string> load() {
        std::function<void()> hook;
        {
            std::lock_guard guard(mutex_);
            hook = before_read_;
        }
        if (hook) hook();
        ++reads_;
        std::lock_guard guard(mutex_);
        return token_;
    }

    mutable std::mutex mutex_;
    std::optional<std::string> token_;
    std::function<void()> before_read_;
    std::atomic<std::size_t> reads_{0};
};

// The settings record in `settings_path` (a temporary file), the key in memory.
inline enrolment::DeviceStore file_device_store(const std::filesystem::path& settings_path) {
    auto key = std::make_shared<std::vector<std::uint8_t>>();
    return {
        .store_key = [key](std::span<const std::uint8_t> bytes) -> std::expected<void, std::string> {
            key->assign(bytes.begin(), bytes.end());
            return {};
        },
        .load_settings = [settings_path] { return settings::load_settings(settings_path); },
        .save_settings =
            [settings_path](const settings::Settings& record) {
                return settings::save_settings(settings_path, record);
            },
    };
}

} // namespace inkwarden::commands_test
