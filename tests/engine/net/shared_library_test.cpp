// Libraries opened at first use: a run that neither sends a request nor signs one maps neither
// libcurl nor libcrypto (MD5, which every fresh installation computes, needs neither); the
// first request and the first SHA-256 load them. Its own test program, so that nothing else has
// loaded them first; the tests run in file order.
#include "engine/net/shared_library.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "common/net/loaded_libraries.h"
#include "common/net/loopback_server.h"
#include "engine/net/crypto.h"
#include "engine/net/http_client.h"

namespace
{
using TestNet::LibraryLoaded;

TEST(SharedLibrary, DigestsLoadLibcryptoForSha256Only)
{
    if (LibraryLoaded("libcrypto.so") != false)
        GTEST_SKIP() << "libcrypto is already mapped (or the map cannot be read)";
    EXPECT_EQ(engine::Md5Hex("abc"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(LibraryLoaded("libcrypto.so"), false) << "MD5 loaded libcrypto";
    EXPECT_EQ(engine::Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(LibraryLoaded("libcrypto.so"), true);
}

TEST(SharedLibrary, HttpClientLoadsLibcurlAtItsFirstRequest)
{
    if (LibraryLoaded("libcurl.so") != false)
        GTEST_SKIP() << "libcurl is already mapped (or the map cannot be read)";
    {
        // Posted tasks and polls need no transfer.
        engine::HttpClient idle;
        bool ran = false;
        idle.Post([&ran] { ran = true; });
        EXPECT_TRUE(idle.WaitIdle(5.0));
        EXPECT_TRUE(ran);
    }
    EXPECT_EQ(LibraryLoaded("libcurl.so"), false) << "a client that sent nothing loaded libcurl";

    TestNet::LoopbackServer server(
        [](const TestNet::ServerRequest&)
        {
            TestNet::ServerResponse response;
            response.status = 200;
            response.body = "up";
            return response;
        });
    engine::HttpClient client;
    std::optional<engine::HttpResponse> answer;
    engine::HttpRequest request;
    request.url = server.Url("/");
    client.Send(request, [&answer](const engine::HttpResponse& response) { answer = response; });
    client.WaitIdle(10.0);
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->body, "up") << answer->errorMessage;
    EXPECT_EQ(LibraryLoaded("libcurl.so"), true);
}

TEST(SharedLibrary, MissingLibrariesAndSymbolsAreNamed)
{
    engine::detail::SharedLibrary missing("libguardline-no-such-library.so.1");
    EXPECT_FALSE(missing.ok());
    EXPECT_NE(missing.error().find("libguardline-no-such-library.so.1"), std::string::npos)
        << missing.error();
    void (*function)() = nullptr;
    missing.Bind(function, "anything");
    EXPECT_EQ(function, nullptr);

    engine::detail::SharedLibrary libc("libc.so.6");
    ASSERT_TRUE(libc.ok()) << libc.error();
    size_t (*length)(const char*) = nullptr;
    libc.Bind(length, "strlen");
    ASSERT_NE(length, nullptr);
    EXPECT_EQ(length("four"), 4u);
    libc.Bind(function, "guardline_no_such_symbol");
    EXPECT_EQ(function, nullptr);
    EXPECT_FALSE(libc.ok());
    EXPECT_NE(libc.error().find("guardline_no_such_symbol"), std::string::npos) << libc.error();
}
}  // namespace
