#include "QVLURL.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

struct Accepted {
    const char* text;
    const char* scheme;
    const char* host;
    const char* lastPathComponent;
};

TEST(URLTest, TakesApartAbsoluteURLs) {
    for (const Accepted& row : {
             Accepted{"https://scripts.example.com/a/rules.js", "https", "scripts.example.com", "rules.js"},
             Accepted{"HTTPS://Example.com", "https", "Example.com", ""},
             Accepted{"http://example.com/?a=/b.js#/c.js", "http", "example.com", ""},
             Accepted{"http://user:secret@example.com:8080/a", "http", "example.com", "a"},
             Accepted{"http://[::1]:8080/a", "http", "::1", "a"},
             Accepted{"http://[fe80::1%25eth0]/", "http", "fe80::1", ""},
             Accepted{"http://h%41st%2Ename/", "http", "hAst.name", ""},
             Accepted{"http://127.0.0.1/a/b/", "http", "127.0.0.1", "b"},
             Accepted{"http://127.0.0.1/a/b/../c/./d", "http", "127.0.0.1", "d"},
             Accepted{"other://host/rules%20one.js", "other", "host", "rules one.js"},
             Accepted{"https://example.com/r%C3%A8gles.js", "https", "example.com", "r\xC3\xA8gles.js"},
             Accepted{"https://example.com/100%", "https", "example.com", "100%"},
         }) {
        const auto url = QVLURL::fromString(row.text);
        ASSERT_TRUE(url) << row.text;
        EXPECT_EQ(url->text(), row.text);
        EXPECT_EQ(url->scheme(), row.scheme) << row.text;
        EXPECT_EQ(url->host(), row.host) << row.text;
        EXPECT_EQ(url->lastPathComponent(), row.lastPathComponent) << row.text;
    }
}

TEST(URLTest, NamesNoFileThatWouldLeaveItsDirectory) {
    for (const char* const path :
         {"/a/..", "/a/b/.", "/%2e%2e", "/a/%2E", "/..%2Fsecret", "/a%2fb", "/a%00.js", "/..//", "/"}) {
        const auto url = QVLURL::fromString(std::string("https://example.com") + path);
        ASSERT_TRUE(url) << path;
        EXPECT_EQ(url->lastPathComponent(), "") << path;
    }
}

TEST(URLTest, RefusesWhatIsNoAbsoluteURLWithAHost) {
    using namespace std::string_view_literals;
    for (const std::string_view text : {""sv,
                                        "rules.js"sv,
                                        "/a/rules.js"sv,
                                        "//example.com/a"sv,
                                        "example.com/a"sv,
                                        "https:"sv,
                                        "https://"sv,
                                        "https:///a"sv,
                                        "https:/example.com/a"sv,
                                        "https:example.com"sv,
                                        "http://:80/"sv,
                                        "http://user@/"sv,
                                        "file:///a"sv,
                                        "mailto:a@b.c"sv,
                                        "https://example.com:99999/"sv,
                                        "https://example.com:port/"sv,
                                        "https://exa mple.com/"sv,
                                        "https://example.com/a b"sv,
                                        " https://example.com"sv,
                                        "https://example.com/\n"sv,
                                        "https://example.com/a\0b"sv,
                                        "https://example.com/r\xC3\xA8gles"sv,
                                        "https://[::1/"sv,
                                        "https://[:]/"sv,
                                        "https://[::1][::2]/"sv,
                                        "https://a%2fb/"sv,
                                        "https://a%00b/"sv,
                                        "https://a%/"sv,
                                        "https://a;b/"sv,
                                        "file://host/a"sv,
                                        "://example.com"sv}) {
        EXPECT_FALSE(QVLURL::fromString(text)) << text;
    }
}

TEST(URLTest, EqualsByText) {
    EXPECT_EQ(QVLURL::fromString("https://example.com/a"), QVLURL::fromString("https://example.com/a"));
    EXPECT_NE(QVLURL::fromString("https://example.com/a"), QVLURL::fromString("https://example.com/a/"));
}

} // namespace
