#pragma once

#include "ThrowawayServer.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

// A fixture `Base` whose databases are made on a server of the suite's own,
// which a test may stop; a stopped server is started again after the test.
// Skips when no server can be made here.
template <class Base> class OnThrowawayServer : public Base {
protected:
    static void SetUpTestSuite() { server = std::make_unique<ThrowawayServer>(); }
    static void TearDownTestSuite() { server.reset(); }
    void SetUp() override {
        if (!server->unavailable().isEmpty())
            GTEST_SKIP() << server->unavailable().toStdString();
        m_settings.emplace(*server);
        Base::SetUp();
    }
    void TearDown() override {
        if (!m_settings)
            return;
        if (!m_running)
            server->start();
        Base::TearDown();
        m_settings.reset();
    }
    void stopServer() {
        ASSERT_TRUE(server->stop());
        m_running = false;
    }
    void startServer() {
        ASSERT_TRUE(server->start());
        m_running = true;
    }

    static inline std::unique_ptr<ThrowawayServer> server;

private:
    std::optional<ThrowawayServerSettings> m_settings;
    bool m_running = true;
};
