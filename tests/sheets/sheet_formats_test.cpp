// The small formats under the Google adapter: URL encoding, token.json time stamps and layout,
// PKCE, the client-secrets file.
#include <gtest/gtest.h>

#include <string>

#include "core/utf8.h"
#include "sheets/client_secrets.h"
#include "sheets/installed_app_flow.h"
#include "sheets/pkce.h"
#include "sheets/sheet_errors.h"
#include "sheets/stored_token.h"
#include "sheets/url_encoding.h"
#include "sheets/utc_time.h"

namespace cpe {
namespace {

using namespace std::chrono;

TEST(PercentEncode, LeavesOnlyUnreservedCharactersBare) {
  EXPECT_EQ(percent_encode("cpe-config!A1:G200"), "cpe-config%21A1%3AG200");
  EXPECT_EQ(percent_encode("a/b?c#d&e=f g+h%"), "a%2Fb%3Fc%23d%26e%3Df%20g%2Bh%25");
  EXPECT_EQ(percent_encode(".."), "%2E%2E") << "no dot segment can reach the path";
  EXPECT_EQ(percent_encode("Seite ä"), "Seite%20%C3%A4");
  EXPECT_EQ(percent_encode("AZaz09-_~"), "AZaz09-_~");
}

TEST(FormEncode, JoinsEncodedPairs) {
  EXPECT_EQ(form_encode({{"grant_type", "refresh_token"}, {"refresh_token", "1//a+b/c="}}),
            "grant_type=refresh_token&refresh_token=1%2F%2Fa%2Bb%2Fc%3D");
}

TEST(UtcTimestamp, ReadsGoogleLibraryForms) {
  const UtcTime base = UtcTime{sys_days{year{2026} / December / 24}} + hours{10};
  EXPECT_EQ(parse_utc_timestamp("2026-12-24T10:00:00.123456Z"), base + microseconds{123456});
  EXPECT_EQ(parse_utc_timestamp("2026-12-24T10:00:00Z"), base);
  EXPECT_EQ(parse_utc_timestamp("2026-12-24T10:00:00"), base);
  EXPECT_EQ(parse_utc_timestamp("2026-12-24T10:00:00.5"), base + milliseconds{500});
  EXPECT_EQ(parse_utc_timestamp("2026-12-24T10:00:00.123456789Z"), base + microseconds{123456});
}

TEST(UtcTimestamp, RefusesOtherTexts) {
  for (const char* bad : {"", "tomorrow", "2026-12-24", "2026-12-24 10:00:00",
                          "2026-02-30T10:00:00Z", "2026-12-24T24:00:00Z", "2026-12-24T10:00:00.Z",
                          "2026-12-24T10:00:00+01:00", "2026-12-24T10:00:00ZZ"}) {
    EXPECT_EQ(parse_utc_timestamp(bad), std::nullopt) << bad;
  }
}

TEST(UtcTimestamp, WritesWhatItReads) {
  const UtcTime t = UtcTime{sys_days{year{2026} / January / 5}} + hours{7} + minutes{8} +
                    seconds{9} + microseconds{42};
  EXPECT_EQ(format_utc_timestamp(t), "2026-01-05T07:08:09.000042Z");
  EXPECT_EQ(parse_utc_timestamp(format_utc_timestamp(t)), t);
}

TEST(StoredToken, ReadsTheAuthorizedUserLayoutOfGoogleLibraries) {
  const StoredToken t = parse_stored_token(R"({
    "token": "ya29.a0", "refresh_token": "1//0g", "token_uri": "https://oauth2.googleapis.com/token",
    "client_id": "id.apps.googleusercontent.com", "client_secret": "GOCSPX-x",
    "scopes": ["https://www.googleapis.com/auth/spreadsheets.readonly"],
    "universe_domain": "googleapis.com", "account": "", "expiry": "2026-12-24T10:00:00.123456Z"})");
  EXPECT_EQ(t.token, "ya29.a0");
  EXPECT_EQ(t.refresh_token, "1//0g");
  EXPECT_EQ(t.client_id, "id.apps.googleusercontent.com");
  EXPECT_EQ(t.client_secret, "GOCSPX-x");
  EXPECT_EQ(t.scopes,
            std::vector<std::string>{"https://www.googleapis.com/auth/spreadsheets.readonly"});
  EXPECT_EQ(t.expiry, parse_utc_timestamp("2026-12-24T10:00:00.123456Z"));
}

TEST(StoredToken, WritesTheSameLayoutBack) {
  StoredToken t;
  t.token = "tok";
  t.refresh_token = "ref";
  t.token_uri = "https://oauth2.googleapis.com/token";
  t.client_id = "cid";
  t.client_secret = "sec";
  t.scopes = {"s1"};
  t.expiry = parse_utc_timestamp("2026-12-24T10:00:00.5Z");
  const std::string text = stored_token_json(t);
  for (const char* member :
       {"\"token\": \"tok\"", "\"refresh_token\": \"ref\"",
        "\"token_uri\": \"https://oauth2.googleapis.com/token\"", "\"client_id\": \"cid\"",
        "\"client_secret\": \"sec\"", "\"expiry\": \"2026-12-24T10:00:00.500000Z\""}) {
    EXPECT_NE(text.find(member), std::string::npos) << member << " in\n" << text;
  }
  const StoredToken back = parse_stored_token(text);
  EXPECT_EQ(back.token, t.token);
  EXPECT_EQ(back.refresh_token, t.refresh_token);
  EXPECT_EQ(back.scopes, t.scopes);
  EXPECT_EQ(back.expiry, t.expiry);
}

TEST(StoredToken, UsableOnlyWellBeforeItsExpiry) {
  const UtcTime now = UtcTime{sys_days{year{2026} / June / 1}};
  StoredToken t;
  t.token = "tok";
  t.expiry = now + hours{1};
  EXPECT_TRUE(is_usable_at(t, now));
  t.expiry = now + seconds{30};
  EXPECT_FALSE(is_usable_at(t, now)) << "inside the margin";
  t.expiry = now - seconds{1};
  EXPECT_FALSE(is_usable_at(t, now));
  t.expiry.reset();
  EXPECT_TRUE(is_usable_at(t, now)) << "no known end, as Google's libraries treat it";
  t.token.clear();
  EXPECT_FALSE(is_usable_at(t, now));
}

TEST(StoredToken, CorruptFilesAreRefusedWithoutQuotingThem) {
  for (const char* bad : {"{\"token\": \"SECRET-1\", ", "[\"SECRET-1\"]", "SECRET-1",
                          R"({"token": "SECRET-1", "expiry": "next week"})",
                          R"({"token": "SECRET-1", "scopes": "SECRET-1"})", R"({"token": 42})",
                          R"({"client_id": "x", "client_secret": "SECRET-1"})"}) {
    try {
      parse_stored_token(bad);
      ADD_FAILURE() << "accepted: " << bad;
    } catch (const GoogleAuthError& e) {
      EXPECT_EQ(std::string(e.what()).find("SECRET-1"), std::string::npos) << e.what();
    }
  }
}

TEST(Pkce, MatchesTheRfc7636Example) {
  EXPECT_EQ(s256_code_challenge("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"),
            "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
}

TEST(Pkce, Base64UrlHasNoPadding) {
  EXPECT_EQ(base64url(""), "");
  EXPECT_EQ(base64url("f"), "Zg");
  EXPECT_EQ(base64url("fo"), "Zm8");
  EXPECT_EQ(base64url("foo"), "Zm9v");
  EXPECT_EQ(base64url("\xFB\xFF"), "-_8");
}

TEST(Pkce, VerifiersAreFreshAndWellFormed) {
  const std::string a = make_code_verifier();
  const std::string b = make_code_verifier();
  EXPECT_NE(a, b);
  EXPECT_GE(a.size(), 43u);
  EXPECT_LE(a.size(), 128u);
  EXPECT_EQ(
      a.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~"),
      std::string::npos);
}

TEST(ConsentUrl, AsksForOfflineAccessWithPkce) {
  const std::string url =
      consent_url("https://accounts.example/o/oauth2/auth", "id 1", "http://127.0.0.1:4711/",
                  {"https://www.googleapis.com/auth/spreadsheets.readonly"}, "st", "ch");
  EXPECT_EQ(url,
            "https://accounts.example/o/oauth2/auth?response_type=code&client_id=id%201"
            "&redirect_uri=http%3A%2F%2F127%2E0%2E0%2E1%3A4711%2F"
            "&scope=https%3A%2F%2Fwww%2Egoogleapis%2Ecom%2Fauth%2Fspreadsheets%2Ereadonly"
            "&state=st&code_challenge=ch&code_challenge_method=S256&access_type=offline"
            "&prompt=consent");
}

TEST(ClientSecrets, ReadsTheInstalledForm) {
  const ClientSecrets c = parse_client_secrets(R"({"installed": {
      "client_id": "id.apps.googleusercontent.com", "project_id": "p",
      "auth_uri": "https://accounts.google.com/o/oauth2/auth",
      "token_uri": "https://oauth2.googleapis.com/token",
      "auth_provider_x509_cert_url": "https://www.googleapis.com/oauth2/v1/certs",
      "client_secret": "GOCSPX-x", "redirect_uris": ["http://localhost"]}})");
  EXPECT_EQ(c.client_id, "id.apps.googleusercontent.com");
  EXPECT_EQ(c.client_secret, "GOCSPX-x");
  EXPECT_EQ(c.token_uri, "https://oauth2.googleapis.com/token");
  EXPECT_EQ(c.redirect_uris, std::vector<std::string>{"http://localhost"});
}

TEST(ClientSecrets, RefusesOtherForms) {
  for (const char* bad : {R"({"web": {"client_id": "a", "client_secret": "SECRET-2"}})",
                          R"({"installed": {"client_secret": "SECRET-2"}})",
                          R"({"installed": {"client_id": "a"}})", "{\"installed\": SECRET-2"}) {
    try {
      parse_client_secrets(bad);
      ADD_FAILURE() << "accepted: " << bad;
    } catch (const GoogleAuthError& e) {
      EXPECT_EQ(std::string(e.what()).find("SECRET-2"), std::string::npos) << e.what();
    }
  }
}

TEST(Utf8Check, FindsTheFirstBadByte) {
  EXPECT_EQ(first_invalid_utf8("plain"), std::nullopt);
  EXPECT_EQ(first_invalid_utf8("\xF0\x9F\x98\x80 \xF4\x8F\xBF\xBF"), std::nullopt);
  EXPECT_EQ(first_invalid_utf8("ab\x80"), 2u);
  EXPECT_EQ(first_invalid_utf8("a\xE0\x80\x80"), 1u) << "overlong";
  EXPECT_EQ(first_invalid_utf8("\xF4\x90\x80\x80"), 0u) << "past U+10FFFF";
  EXPECT_EQ(first_invalid_utf8("\xC3"), 0u) << "cut short";
  EXPECT_EQ(first_invalid_utf8("\xC3\x28"), 0u) << "bad continuation";
}

}  // namespace
}  // namespace cpe
