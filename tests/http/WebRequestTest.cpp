#include <thread>

#include "HttpTestSupport.h"
#include "tools/serve/Certificates.h"

namespace httptest {
namespace {

using http::WebRequest;

class WebRequestTest : public ServedFolder {};

TEST_F(WebRequestTest, GetAnswersTextBytesStatusAndErrors) {
  WriteAll(root / "serverlist/entry_list_3.txt", R"({"code":1,"data":"服务器"})");
  // The explicit length keeps the leading zero byte, at which the constructor from a plain C
  // string would stop.
  std::string binary("\0\x01\xff zip", 6);
  server.SetContent("/bytes.bin", binary);
  server.SetContent("/empty", "");
  server.SetFault("/broken", {.status = 500});
  struct Case {
    std::string path;
    bool error;
    long status;
    // Expected for failed rows as well: an error status still hands over the body the server sent.
    std::string body;
  } cases[] = {
      {"/serverlist/entry_list_3.txt", false, 200, R"({"code":1,"data":"服务器"})"},
      {"/bytes.bin", false, 200, binary},
      {"/missing.txt", true, 404, "not found: /missing.txt"},
      {"/empty", false, 200, ""},
      {"/broken", true, 500, "scripted status 500"},
  };
  for (const Case& c : cases) {
    auto request = WebRequest::Get(server.Url(c.path));
    request->Send();
    ASSERT_TRUE(PollUntilDone(*request)) << c.path;
    EXPECT_EQ(request->HasError(), c.error) << c.path << ": " << request->error();
    EXPECT_EQ(request->responseCode(), c.status) << c.path;
    EXPECT_EQ(std::string(request->text()), c.body) << c.path;
    // Compares lengths separately, so a body cut at a zero byte would show.
    EXPECT_EQ(request->bytes().size(), c.body.size()) << c.path;
    if (c.error) {
      EXPECT_EQ(request->error(),
                "GET " + server.Url(c.path) + ": HTTP status " + std::to_string(c.status));
    }
  }
}

TEST_F(WebRequestTest, OnlyPollMovesARequestAndTheQueueLetsGoWhenDone) {
  WriteAll(root / "a.txt", "a");
  auto request = WebRequest::Get(server.Url("/a.txt"));
  EXPECT_EQ(http::RunningRequests(), 0) << "not sent yet";
  request->Send();
  request->Send();  // a second send does nothing
  EXPECT_EQ(http::RunningRequests(), 1);
  // Long enough for a loopback answer, so a request driven by a background thread would be done by
  // now.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(request->IsDone()) << "nothing happens between polls";
  ASSERT_TRUE(PollUntilDone(*request));
  EXPECT_EQ(request->text(), "a");
  EXPECT_EQ(http::RunningRequests(), 0);
  // The server saw one request, so the second Send did not queue a copy.
  EXPECT_EQ(server.CountRequests("/a.txt"), 1);
}

// The player's wait between frames takes a request through all its round trips; it gives up at
// the end of the time it was given, and returns at once once nothing runs.
TEST_F(WebRequestTest, WaitingForAnswersEndsARequestWithinTheWait) {
  WriteAll(root / "a.txt", "a");
  auto request = WebRequest::Get(server.Url("/a.txt"));
  request->Send();
  http::WaitForAnswers(10);
  ASSERT_TRUE(request->IsDone()) << "done without a poll";
  EXPECT_EQ(request->text(), "a");
  EXPECT_EQ(http::RunningRequests(), 0);

  server.SetContent("/slow", "late");
  server.SetFault("/slow", {.delayMs = 300});
  auto slow = WebRequest::Get(server.Url("/slow"));
  slow->Send();
  http::WaitForAnswers(0.02);
  EXPECT_FALSE(slow->IsDone()) << "the answer comes after the wait";
  ASSERT_TRUE(PollUntilDone(*slow));
  EXPECT_EQ(slow->text(), "late");
}

TEST_F(WebRequestTest, PostsAFormAndAQueryAsSent) {
  // The newline, ampersand, equals sign and non-ASCII text would break the form apart if they were
  // not encoded; the empty value must arrive as a field too.
  WebRequest::Form form = {{"log", "第一行\n& second=line"}, {"platformid", "3"}, {"empty", ""}};
  auto post = WebRequest::PostForm(server.Url("/Client/Log"), form);
  post->Send();
  auto get = WebRequest::Get(server.Url("/vnbtapi?action=clientpzdata&platformid=3"));
  get->Send();
  ASSERT_TRUE(PollUntilDone(*post));
  ASSERT_TRUE(PollUntilDone(*get));
  EXPECT_FALSE(post->HasError()) << post->error();
  EXPECT_EQ(post->responseCode(), 200);

  auto requests = server.requests();
  ASSERT_EQ(requests.size(), 2u);
  // Both requests run at the same time and may reach the server in either order, so they are told
  // apart by method.
  const serve::Request* p = requests[0].method == "POST" ? &requests[0] : &requests[1];
  const serve::Request* g = requests[0].method == "POST" ? &requests[1] : &requests[0];
  EXPECT_EQ(p->path, "/Client/Log");
  EXPECT_EQ(p->form, form);
  EXPECT_EQ(g->method, "GET");
  EXPECT_EQ(g->path, "/vnbtapi");
  EXPECT_EQ(g->query, "action=clientpzdata&platformid=3");
}

TEST_F(WebRequestTest, ReadsFilesOfTheReadOnlyFolder) {
  testing_support::TempDir readOnly;
  WriteAll(readOnly / "Version.json", R"({"version":"1"})");
  struct Case {
    std::string file;
    bool error;
    std::string body;
  } cases[] = {{"Version.json", false, R"({"version":"1"})"}, {"cmp.json", true, ""}};
  for (const Case& c : cases) {
    std::string url = "file://" + (readOnly / c.file).string();
    auto request = WebRequest::Get(url);
    request->Send();
    ASSERT_TRUE(PollUntilDone(*request)) << c.file;
    EXPECT_EQ(request->HasError(), c.error) << c.file << ": " << request->error();
    EXPECT_EQ(std::string(request->text()), c.body);
    if (c.error) {
      // Matches just the start of the text, since the reason after it is not fixed here.
      EXPECT_EQ(request->error().rfind("GET " + url + ": ", 0), 0u) << request->error();
    }
  }
}

TEST_F(WebRequestTest, ARefusedConnectionIsAnErrorNamingTheAddress) {
  // The address is taken while the server runs; once it has stopped, nothing listens there and the
  // connection is refused.
  std::string url = server.Url("/a.txt");
  server.Stop();
  auto request = WebRequest::Get(url);
  request->Send();
  ASSERT_TRUE(PollUntilDone(*request));
  EXPECT_TRUE(request->HasError());
  // No HTTP answer came, so there is no status to report.
  EXPECT_EQ(request->responseCode(), 0);
  EXPECT_EQ(request->error().rfind("GET " + url + ": ", 0), 0u) << request->error();
}

TEST_F(WebRequestTest, AbortEndsARunningRequestAsFailed) {
  server.SetContent("/slow", "late");
  // The delay keeps the request unfinished after the single poll below, so Abort meets it while it
  // is running.
  server.SetFault("/slow", {.delayMs = 300});
  auto request = WebRequest::Get(server.Url("/slow"));
  request->Send();
  http::Poll();
  request->Abort();
  EXPECT_TRUE(request->IsDone());
  EXPECT_EQ(request->error(), "GET " + server.Url("/slow") + ": aborted");
  EXPECT_EQ(http::RunningRequests(), 0);
  request->Abort();  // once done, nothing more
  EXPECT_EQ(request->error(), "GET " + server.Url("/slow") + ": aborted");

  auto never = WebRequest::Get(server.Url("/slow"));
  // Aborting before sending already finishes the request, which makes the Send that follows a
  // no-op.
  never->Abort();
  never->Send();
  EXPECT_TRUE(never->IsDone());
  EXPECT_EQ(http::RunningRequests(), 0) << "an aborted request is not sent later";
}

TEST_F(WebRequestTest, ARequestLetGoOfStillRuns) {
  {
    auto upload = WebRequest::PostForm(server.Url("/resupdate_log.php"), {{"k", "v"}});
    upload->Send();
  }
  testing_support::WaitUntil([] {
    http::Poll();
    return http::RunningRequests() == 0;
  });
  EXPECT_EQ(http::RunningRequests(), 0);
  EXPECT_EQ(server.CountRequests("/resupdate_log.php"), 1);
}

TEST_F(WebRequestTest, TheTimeoutEndsASlowAnswer) {
  server.SetContent("/slow", "late");
  server.SetFault("/slow", {.delayMs = 1000});
  auto request = WebRequest::Get(server.Url("/slow"));
  request->SetTimeout(0.1);
  request->Send();
  ASSERT_TRUE(PollUntilDone(*request, std::chrono::milliseconds(700)))
      << "ended by the timeout, not by the answer";
  EXPECT_TRUE(request->HasError());
}

// HTTPS peers are verified: only a certificate for the address, from a trusted CA, passes.
TEST(WebRequestTls, PeersAreVerifiedAgainstTheExtraCa) {
  testing_support::TempDir dir;
  serve::TestCertificates loopback, otherName, untrusted;
  std::string error;
  ASSERT_TRUE(serve::MakeTestCertificates(loopback, error)) << error;
  // Issued for another host name than the loopback address the test connects to.
  ASSERT_TRUE(serve::MakeTestCertificates(otherName, error, {"example.test"})) << error;
  ASSERT_TRUE(serve::MakeTestCertificates(untrusted, error)) << error;
  WriteAll(dir / "www/a.txt", "secure");
  // Holds two of the three CAs. With the CA of otherName trusted, that row can fail only on the
  // name, while the untrusted row fails on its missing CA.
  WriteAll(dir / "ca.pem", loopback.caCertificatePem + otherName.caCertificatePem);
  WriteAll(dir / "not-a-ca.pem", "hello");

  // SetExtraCaFile returns an error text, empty on success.
  EXPECT_NE(http::Settings::SetExtraCaFile((dir / "missing.pem").string()), "");
  std::string bad = http::Settings::SetExtraCaFile((dir / "not-a-ca.pem").string());
  EXPECT_NE(bad.find("not-a-ca.pem"), std::string::npos) << bad;

  struct Case {
    const char* what;
    const serve::TestCertificates* server;
    bool trustCa;
    bool ok;
  } cases[] = {
      {"untrusted CA", &loopback, false, false},
      {"trusted CA, right name", &loopback, true, true},
      {"trusted CA, other name", &otherName, true, false},
      {"CA not in the file", &untrusted, true, false},
  };
  for (const Case& c : cases) {
    // The certificate is given at construction, so each row needs a server of its own.
    serve::Server server({dir / "www", true, c.server->certificatePem, c.server->privateKeyPem});
    ASSERT_TRUE(server.Start(error)) << error;
    if (c.trustCa) {
      ASSERT_EQ(http::Settings::SetExtraCaFile((dir / "ca.pem").string()), "");
    } else {
      // The setting outlives a request, so a row without trust clears it explicitly.
      http::Settings::ClearExtraCaFile();
    }
    auto request = WebRequest::Get(server.Url("/a.txt"));
    request->Send();
    ASSERT_TRUE(PollUntilDone(*request)) << c.what;
    EXPECT_EQ(!request->HasError(), c.ok) << c.what << ": " << request->error();
    EXPECT_EQ(std::string(request->text()), c.ok ? "secure" : "") << c.what;
  }
  // This test has no ServedFolder fixture whose TearDown would clear the setting.
  http::Settings::ClearExtraCaFile();
}

}  // namespace
}  // namespace httptest
