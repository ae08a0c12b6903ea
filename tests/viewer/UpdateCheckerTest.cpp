/*
 * Runs UpdateChecker end to end against local HTTP and HTTPS servers. A check downloads a version
 * file from the Update Inf address, compares it with the running version and reports through
 * message boxes. When the user answers yes, it downloads the Update EXE installer into a private
 * folder under TMPDIR, starts it and closes the viewer. Results reach the window only through
 * PostToWindow, which FakeWindow queues until the test runs them. A manual check reports every
 * outcome; an automatic one shows only a newer version and installer files it cannot create or
 * start.
 */
#include "viewer/update/UpdateChecker.h"
#include "platform/CodePage.h"
#include "platform/Profile.h"
#include "tests/support/TestSupport.h"
#include "tests/viewer/UpdateTestServer.h"
#include "viewer/ViewerSettings.h"
#include "viewer/update/UpdateRequest.h"
#include "viewer/update/UpdateWindow.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using platform::Utf8ToUtf16;
using testsupport::MessageBoxCapture;
using testsupport::U8;
using testsupport::UpdateTestServer;

namespace {

// Captions and texts of the message boxes the checks are expected to show.
const std::u16string Question = u"New version of Sonoprobe is ready. Download and install it?";
const std::u16string LastVersion = u"The last version of Sonoprobe is installed.";
const std::u16string InfoError = u"Check for update - error!";
const std::u16string SetupError = u"Error downloading update!";

// The viewer's window as the check sees it: posted calls wait in a queue until the test runs
// them, as window messages wait for the dialog's message loop.
class FakeWindow : public viewer::UpdateWindow {
  public:
    // Queues the call under the mutex and then wakes RunNext; the checker may call this from
    // another thread.
    void PostToWindow(std::function<void()> call) override {
        {
            std::lock_guard lock(mutex_);
            queue_.push_back(std::move(call));
        }
        posted_.notify_all();
    }
    // Records each wait request in order; the flag says whether a wait window was asked for.
    void ShowWait(bool waitWindow) override { waits.push_back(waitWindow); }
    void HideWait() override { ++hides; }
    void CloseViewer() override { closed = true; }

    // Waits for the next posted call and runs it; false when none arrives.
    bool RunNext() {
        std::function<void()> call;
        {
            std::unique_lock lock(mutex_);
            // Waits up to 60 seconds for a posted call; the predicate also protects against
            // spurious wakeups.
            if (!posted_.wait_for(lock, std::chrono::seconds(60), [&] { return !queue_.empty(); }))
                return false;
            call = std::move(queue_.front());
            queue_.pop_front();
        }
        // The call runs outside the lock so it can post further calls without deadlocking.
        call();
        return true;
    }
    // Runs posted calls until the queue is empty, as the message loop would.
    void RunAll() {
        // Stops as soon as the queue is empty; a call posted later from another thread is not
        // waited for.
        while (Pending() > 0)
            RunNext();
    }
    size_t Pending() {
        std::lock_guard lock(mutex_);
        return queue_.size();
    }

    // Window actions the checker caused, which the tests read back.
    std::vector<bool> waits;
    int hides = 0;
    bool closed = false;

  private:
    std::mutex mutex_;
    std::condition_variable posted_;
    std::deque<std::function<void()>> queue_;
};

struct Box {
    std::u16string caption, text;
};

// Copies the captured boxes into caption and text pairs for comparison.
std::vector<Box> Boxes(const MessageBoxCapture& capture) {
    std::vector<Box> boxes;
    for (const auto& shown : capture.shown())
        boxes.push_back({shown.caption, shown.text});
    return boxes;
}

// Renders the boxes on one line for failure messages.
std::string Describe(const std::vector<Box>& boxes) {
    std::string text;
    for (const Box& box : boxes)
        text += "[" + U8(box.caption) + ": " + U8(box.text) + "] ";
    return text;
}

// Appends Connection: close and the blank line to a status line and headers, so a response can
// leave Content-Length out or give a wrong one.
std::string Raw(const std::string& head, const std::string& body = "") {
    return head + "Connection: close\r\n\r\n" + body;
}

// A port on 127.0.0.1 that nothing listens on.
int ClosedPort() {
    // Binding to port 0 lets the system choose a free loopback port; once the socket is closed
    // nothing listens there, so connections to that port are refused.
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bind(s, reinterpret_cast<sockaddr*>(&address), length);
    getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
    close(s);
    return ntohs(address.sin_port);
}

// Each test gets its own config home, INI file and TMPDIR, plus a local HTTP server and a
// FakeWindow; TearDown restores TMPDIR and the default INI path.
class UpdateCheckTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Nothing here may leave the machine, whatever proxy the environment names.
        setenv("no_proxy", "*", 1);
        setenv("NO_PROXY", "*", 1);
        viewer::ViewerSettings::SetIniPath(config_.path() + "/Sonoprobe.ini");
        // The previous TMPDIR is saved for TearDown; an unset and an empty TMPDIR are restored
        // alike, as unset.
        previousTmp_ = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "";
        // Downloaded installers go under TMPDIR, here a temporary folder the tests can list.
        setenv("TMPDIR", tmp_.path().c_str(), 1);
    }
    void TearDown() override {
        viewer::ViewerSettings::SetIniPath("");
        if (previousTmp_.empty())
            unsetenv("TMPDIR");
        else
            setenv("TMPDIR", previousTmp_.c_str(), 1);
    }

    // Writes both addresses into the Settings section of the profile at WinIniPath; an omitted
    // installer address is stored as empty.
    void SetAddresses(const std::string& information, const std::string& installer = "") {
        platform::WritePrivateProfileString(u"Settings", u"Update Inf", Utf8ToUtf16(information),
                                            platform::WinIniPath());
        platform::WritePrivateProfileString(u"Settings", u"Update EXE", Utf8ToUtf16(installer),
                                            platform::WinIniPath());
    }

    // Runs a whole check, manual or automatic, and returns the message boxes it showed.
    std::vector<Box> RunCheck(bool manual, int answer = platform::IDNO) {
        // The capture answers every box with the given answer, IDNO by default, so no installer is
        // fetched unless a test asks for it.
        MessageBoxCapture capture(answer);
        viewer::UpdateChecker checker(window_, u"1.0.3");
        if (manual) {
            EXPECT_TRUE(checker.CheckNow());
        } else {
            // An automatic check posts its result; RunNext waits for that first post and runs it.
            EXPECT_TRUE(checker.StartAutomaticCheck());
            EXPECT_TRUE(window_.RunNext());
        }
        // Runs any calls the result posted in turn, such as the installer steps.
        window_.RunAll();
        return Boxes(capture);
    }

    // Lists TMPDIR's entries, which must be empty after a failed installer download.
    std::vector<std::string> TemporaryEntries() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(tmp_.path()))
            names.push_back(entry.path().string());
        return names;
    }

    testsupport::ScopedConfigHome config_;
    testsupport::TempDir tmp_;
    std::string previousTmp_;
    UpdateTestServer server_;
    FakeWindow window_;
};

// The version rows fix that 1.0.3, 1.0.2, 1.0.3 with a trailing CR LF, and 1.0.10 all report the
// last version installed, while 1.0.4 and 1.1 ask to install. The other rows map HTTP statuses,
// missing or short bodies and redirects to their texts: a 302 with an absolute Location and a 303
// with a relative one are followed, while a 301 without Location and a redirect to ftp are
// refused.
TEST_F(UpdateCheckTest, ManualCheckReportsEveryOutcome) {
    std::string head200 = "HTTP/1.1 200 OK\r\n";
    server_.Serve("/equal.inf", UpdateTestServer::Response(200, "1.0.3"));
    server_.Serve("/older.inf", UpdateTestServer::Response(200, "1.0.2"));
    server_.Serve("/crlf.inf", UpdateTestServer::Response(200, "1.0.3\r\n"));
    server_.Serve("/ten.inf", UpdateTestServer::Response(200, "1.0.10"));
    server_.Serve("/newer.inf", UpdateTestServer::Response(200, "1.0.4"));
    server_.Serve("/minor.inf", UpdateTestServer::Response(200, "1.1"));
    server_.Serve("/missing.inf", UpdateTestServer::Response(404, "gone"));
    server_.Serve("/busy.inf", UpdateTestServer::Response(503, ""));
    server_.Serve("/secret.inf", UpdateTestServer::Response(401, ""));
    server_.Serve("/broken.inf", UpdateTestServer::Response(500, "oops"));
    server_.Serve("/nolength.inf", Raw(head200, "1.0.4"));
    server_.Serve("/zero.inf", Raw(head200 + "Content-Length: 0\r\n"));
    // Cut off after "1.0": read as a version it would be newer than 1.0.3.
    server_.Serve("/short.inf", Raw(head200 + "Content-Length: 5\r\n", "1.0"));
    server_.Serve("/301.inf", Raw("HTTP/1.1 301 Moved Permanently\r\nContent-Length: 0\r\n"));
    server_.Serve("/302.inf", Raw("HTTP/1.1 302 Found\r\nContent-Length: 0\r\n"
                                  "Location: " +
                                  server_.Url("/equal.inf") + "\r\n"));
    server_.Serve("/303.inf", Raw("HTTP/1.1 303 See Other\r\nContent-Length: 0\r\n"
                                  "location: newer.inf\r\n"));
    server_.Serve("/to-ftp.inf", Raw("HTTP/1.1 302 Found\r\nContent-Length: 0\r\n"
                                     "Location: ftp://127.0.0.1/x.inf\r\n"));

    struct Case {
        std::string address;
        std::u16string caption, text;
    } cases[] = {
        {"/equal.inf", u"Update", LastVersion},
        {"/older.inf", u"Update", LastVersion},
        {"/crlf.inf", u"Update", LastVersion},
        {"/ten.inf", u"Update", LastVersion},
        {"/newer.inf", u"Check for update", Question},
        {"/minor.inf", u"Check for update", Question},
        {"/missing.inf", InfoError, u"File </missing.inf> not found on the server 127.0.0.1!"},
        {"/busy.inf", InfoError, u"Error: Server overloaded! Please try later..."},
        {"/secret.inf", InfoError, u"Access denied: Invalid password!"},
        {"/broken.inf", InfoError,
         u"Error downloading file\n<" + Utf8ToUtf16(server_.Url("/broken.inf")) + u">!"},
        {"/nolength.inf", InfoError, u"File </nolength.inf> on server has zero size!"},
        {"/zero.inf", InfoError, u"File </zero.inf> on server has zero size!"},
        {"/short.inf", InfoError,
         u"Error downloading file\n<" + Utf8ToUtf16(server_.Url("/short.inf")) + u">!"},
        {"/301.inf", InfoError, u"Error: Site redirects with no new location"},
        {"/302.inf", u"Update", LastVersion},
        {"/303.inf", u"Check for update", Question}, // relative target, header name in lower case
        {"/to-ftp.inf", InfoError, u"URL <ftp://127.0.0.1/x.inf> is not valid!"},
        {"no address", InfoError, u"URL <no address> is not valid!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        // Rows starting with / are paths on the local server; the last row's address is used
        // exactly as written.
        SetAddresses(c.address[0] == '/' ? server_.Url(c.address) : c.address);
        std::vector<Box> boxes = RunCheck(true);
        // The test ends at the first row whose box count is wrong, with the boxes printed.
        ASSERT_EQ(1u, boxes.size()) << Describe(boxes);
        EXPECT_EQ(U8(c.caption), U8(boxes[0].caption));
        EXPECT_EQ(U8(c.text), U8(boxes[0].text));
    }
    // Each manual check made one wait request without a wait window and hid the wait once.
    EXPECT_EQ(std::vector<bool>(std::size(cases), false), window_.waits);
    EXPECT_EQ(static_cast<int>(std::size(cases)), window_.hides);
}

// Following hop0 through hop10 takes ten redirects and still succeeds. A self-redirect ends with
// the no-new-location message after 11 requests: the first one plus ten redirects.
TEST_F(UpdateCheckTest, RedirectChainEndsAfterTenSteps) {
    for (int i = 0; i < 10; ++i)
        server_.Serve("/hop" + std::to_string(i),
                      Raw("HTTP/1.1 302 Found\r\nContent-Length: 0\r\nLocation: /hop" +
                          std::to_string(i + 1) + "\r\n"));
    server_.Serve("/hop10", UpdateTestServer::Response(200, "1.0.3"));
    server_.Serve("/loop", Raw("HTTP/1.1 301 Moved\r\nContent-Length: 0\r\nLocation: /loop\r\n"));

    SetAddresses(server_.Url("/hop0"));
    std::vector<Box> boxes = RunCheck(true);
    ASSERT_EQ(1u, boxes.size()) << Describe(boxes);
    EXPECT_EQ(U8(LastVersion), U8(boxes[0].text));

    SetAddresses(server_.Url("/loop"));
    boxes = RunCheck(true);
    ASSERT_EQ(1u, boxes.size()) << Describe(boxes);
    EXPECT_EQ("Error: Site redirects with no new location", U8(boxes[0].text));
    EXPECT_EQ(11, server_.Hits("/loop"));
}

// In an automatic check only a newer version shows a box, and no wait is shown at all.
TEST_F(UpdateCheckTest, AutomaticCheckIsSilentUnlessNewer) {
    server_.Serve("/equal.inf", UpdateTestServer::Response(200, "1.0.3"));
    server_.Serve("/newer.inf", UpdateTestServer::Response(200, "1.0.4"));
    server_.Serve("/missing.inf", UpdateTestServer::Response(404, ""));
    server_.Serve("/zero.inf", UpdateTestServer::Response(200, ""));
    // A refused connection stands for a server that cannot be reached.
    std::string unreachable = "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/x.inf";
    struct Case {
        std::string address;
        bool asks;
    } cases[] = {
        {server_.Url("/equal.inf"), false}, {server_.Url("/missing.inf"), false},
        {server_.Url("/zero.inf"), false},  {unreachable, false},
        {server_.Url("/newer.inf"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        SetAddresses(c.address);
        std::vector<Box> boxes = RunCheck(false);
        ASSERT_EQ(c.asks ? 1u : 0u, boxes.size()) << Describe(boxes);
        if (c.asks) {
            EXPECT_EQ(U8(Question), U8(boxes[0].text));
        }
    }
    EXPECT_TRUE(window_.waits.empty());
}

// The error text comes from the network layer, so only its presence is checked.
TEST_F(UpdateCheckTest, UnreachableServerReportedOnlyToManualCheck) {
    SetAddresses("http://127.0.0.1:" + std::to_string(ClosedPort()) + "/x.inf");
    std::vector<Box> boxes = RunCheck(true);
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ(U8(InfoError), U8(boxes[0].caption));
    EXPECT_FALSE(boxes[0].text.empty());
}

TEST_F(UpdateCheckTest, HttpsAddressIsSpokenWithTls) {
    // The plain HTTP server cannot answer a TLS handshake: the check must fail, not fall back.
    server_.Serve("/equal.inf", UpdateTestServer::Response(200, "1.0.3"));
    std::string address = server_.Url("/equal.inf");
    // Replaces http with https and keeps the host, port and path.
    SetAddresses("https" + address.substr(4));
    std::vector<Box> boxes = RunCheck(true);
    ASSERT_EQ(1u, boxes.size()) << Describe(boxes);
    EXPECT_EQ(U8(InfoError), U8(boxes[0].caption));
    // No hit on the path shows that no request was made over plain HTTP.
    EXPECT_EQ(0, server_.Hits("/equal.inf"));
}

// openssl's test server on the loopback address, with a certificate made for it that the check
// trusts: each file of the site is a raw response ("-HTTP").
class TlsTestServer {
  public:
    // Writes each response to a file named after its path, then makes a one-day self-signed EC
    // certificate for 127.0.0.1. If that fails, no server is started and Running is false.
    explicit TlsTestServer(const std::map<std::string, std::string>& site) {
        for (const auto& [name, response] : site)
            std::ofstream(dir_.path() + "/" + name, std::ios::binary) << response;
        const std::string certificate = dir_.path() + "/certificate.pem";
        const std::string key = dir_.path() + "/key.pem";
        made_ = testsupport::RunCommand(
                    "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes "
                    "-days 1 -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 -keyout '" +
                    key + "' -out '" + certificate + "' 2>/dev/null") == 0;
        if (!made_)
            return;
        // Takes a free loopback port the same way ClosedPort does, for the child to listen on.
        port_ = ClosedPort();
        const std::string accept = "127.0.0.1:" + std::to_string(port_);
        pid_ = fork();
        // The child moves into the site folder, because s_server with -HTTP resolves paths against
        // the working directory, and then replaces itself with s_server; exit code 127 marks a
        // failed chdir or exec.
        if (pid_ == 0) {
            if (chdir(dir_.path().c_str()) != 0)
                _exit(127);
            execlp("openssl", "openssl", "s_server", "-quiet", "-HTTP", "-accept", accept.c_str(),
                   "-cert", certificate.c_str(), "-key", key.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        // The checker is told to also trust this certificate; the destructor clears that with an
        // empty path.
        viewer::UpdateRequest::TrustAlsoForTests(certificate);
        // Running becomes true only once a plain connection to the port succeeds.
        made_ = WaitUntilListening();
    }
    ~TlsTestServer() {
        viewer::UpdateRequest::TrustAlsoForTests("");
        // Stops the child server and reaps it.
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    bool Running() const { return made_; }
    std::string Url(const std::string& path) const {
        return "https://127.0.0.1:" + std::to_string(port_) + path;
    }

  private:
    // Polls with plain TCP connects, up to 200 tries 50 ms apart, about ten seconds in all.
    bool WaitUntilListening() const {
        for (int attempt = 0; attempt < 200; ++attempt) {
            int s = socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            address.sin_port = htons(static_cast<uint16_t>(port_));
            const bool connected =
                connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
            close(s);
            if (connected)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    testsupport::TempDir dir_;
    bool made_ = false;
    int port_ = 0;
    pid_t pid_ = -1;
};

// A redirect may move within https, never out of it: neither the version nor the installer is
// taken from an address without TLS, and the plain server is never asked.
TEST_F(UpdateCheckTest, RedirectThatLeavesHttpsIsRefused) {
    const std::string plainInfo = server_.Url("/plain.inf");
    const std::string plainSetup = server_.Url("/SonoprobeSetup.exe");
    server_.Serve("/plain.inf", UpdateTestServer::Response(200, "1.0.4"));
    server_.Serve("/SonoprobeSetup.exe", UpdateTestServer::Response(200, "#!/bin/sh\n"));
    // Each file holds a complete HTTP/1.0 reply, with Content-Length where there is a body.
    auto redirect = [](const std::string& location) {
        return "HTTP/1.0 302 Found\r\nLocation: " + location + "\r\nContent-Length: 0\r\n\r\n";
    };
    TlsTestServer tls({{"moved.inf", redirect("/equal.inf")},
                       {"equal.inf", "HTTP/1.0 200 OK\r\nContent-Length: 5\r\n\r\n1.0.3"},
                       {"newer.inf", "HTTP/1.0 200 OK\r\nContent-Length: 5\r\n\r\n1.0.4"},
                       {"down.inf", redirect(plainInfo)},
                       {"down.exe", redirect(plainSetup)}});
    // The test is skipped rather than failed where openssl cannot make the certificate or start
    // the server.
    if (!tls.Running())
        GTEST_SKIP() << "openssl cannot run a TLS test server here";

    SetAddresses(tls.Url("/moved.inf"));
    std::vector<Box> boxes = RunCheck(true);
    ASSERT_EQ(1u, boxes.size()) << Describe(boxes);
    EXPECT_EQ(U8(LastVersion), U8(boxes[0].text)) << "TLS with verification, within https";

    SetAddresses(tls.Url("/down.inf"));
    boxes = RunCheck(true);
    ASSERT_EQ(1u, boxes.size()) << Describe(boxes);
    EXPECT_EQ(U8(InfoError), U8(boxes[0].caption));
    EXPECT_EQ("Error: Site redirects from https to an insecure address <" + plainInfo + ">!",
              U8(boxes[0].text));

    SetAddresses(tls.Url("/newer.inf"), tls.Url("/down.exe"));
    // IDYES makes the check go on to the installer address after the question.
    boxes = RunCheck(true, platform::IDYES);
    ASSERT_EQ(2u, boxes.size()) << Describe(boxes);
    EXPECT_EQ(U8(Question), U8(boxes[0].text));
    EXPECT_EQ(U8(SetupError), U8(boxes[1].caption));
    EXPECT_EQ("Error: Site redirects from https to an insecure address <" + plainSetup + ">!",
              U8(boxes[1].text));
    EXPECT_FALSE(window_.closed);
    EXPECT_EQ(0, server_.Hits("/plain.inf"));
    EXPECT_EQ(0, server_.Hits("/SonoprobeSetup.exe"));
}

// While an automatic check waits on a held request, a manual check and a second automatic check
// are both refused and no wait is shown. Once the automatic result has run, silently because the
// version is equal, CheckNow works again and shows its own box.
TEST_F(UpdateCheckTest, ManualCheckRefusedWhileAutomaticRuns) {
    server_.Serve("/slow.inf", UpdateTestServer::Response(200, "1.0.3"));
    server_.Hold("/slow.inf");
    SetAddresses(server_.Url("/slow.inf"));
    MessageBoxCapture capture(platform::IDNO);
    viewer::UpdateChecker checker(window_, u"1.0.3");
    ASSERT_TRUE(checker.StartAutomaticCheck());
    EXPECT_FALSE(checker.CheckNow());
    EXPECT_FALSE(checker.StartAutomaticCheck());
    EXPECT_TRUE(window_.waits.empty());
    server_.Release();
    ASSERT_TRUE(window_.RunNext());
    EXPECT_TRUE(capture.shown().empty());
    // A single hit shows that the refused calls made no request.
    EXPECT_EQ(1, server_.Hits("/slow.inf"));

    // Once the automatic result is handled, the menu works again and reports its own outcome.
    EXPECT_TRUE(checker.CheckNow());
    window_.RunAll();
    ASSERT_EQ(1u, capture.shown().size());
    EXPECT_EQ(U8(LastVersion), U8(capture.shown()[0].text));
}

// The checker is destroyed while its request is still held. Any result posted afterwards must
// neither show a box nor close the viewer, even though the answer is newer and the capture would
// say yes.
TEST_F(UpdateCheckTest, ClosingTheWindowEndsAnAutomaticCheck) {
    server_.Serve("/slow.inf", UpdateTestServer::Response(200, "1.0.4"));
    server_.Hold("/slow.inf");
    SetAddresses(server_.Url("/slow.inf"));
    MessageBoxCapture capture(platform::IDYES);
    {
        viewer::UpdateChecker checker(window_, u"1.0.3");
        ASSERT_TRUE(checker.StartAutomaticCheck());
        // Waits until the request has reached the server, so the check is in flight when the
        // checker goes away.
        while (server_.Hits("/slow.inf") == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // A result queued before the checker went away must do nothing when it arrives.
    window_.RunAll();
    EXPECT_TRUE(capture.shown().empty());
    EXPECT_FALSE(window_.closed);
}

// AutoCheckUpdate 2 reads as disabled and 1 as enabled. ToggleAutoCheck writes 0 over a nonzero
// value and 1 over 0, and returns the new state.
TEST_F(UpdateCheckTest, AutoCheckSetting) {
    server_.Serve("/equal.inf", UpdateTestServer::Response(200, "1.0.3"));
    SetAddresses(server_.Url("/equal.inf"));
    viewer::UpdateChecker checker(window_, u"1.0.3");

    viewer::ViewerSettings::WriteIntSetting(u"AutoCheckUpdate", 2);
    EXPECT_FALSE(viewer::UpdateChecker::AutoCheckEnabled());
    EXPECT_FALSE(checker.StartAutomaticCheckIfEnabled());
    EXPECT_FALSE(viewer::UpdateChecker::ToggleAutoCheck()); // it was not 0: written 0
    EXPECT_EQ(0, viewer::ViewerSettings::ReadIntSetting(u"AutoCheckUpdate", -1));
    EXPECT_TRUE(viewer::UpdateChecker::ToggleAutoCheck());
    EXPECT_EQ(1, viewer::ViewerSettings::ReadIntSetting(u"AutoCheckUpdate", -1));
    // No request yet: neither the disabled start nor the toggles touched the network.
    EXPECT_EQ(0, server_.Hits("/equal.inf"));

    ASSERT_TRUE(checker.StartAutomaticCheckIfEnabled());
    ASSERT_TRUE(window_.RunNext());
    EXPECT_EQ(1, server_.Hits("/equal.inf"));
}

// The mark appears only once complete: the test reads it as soon as it exists.
std::string Script(const std::string& mark) {
    // Writes $0 to mark.part and then renames it, so the mark appears only when complete; $0 is
    // the path the installer was started with.
    return "#!/bin/sh\nprintf '%s' \"$0\" > '" + mark + ".part' && mv '" + mark + ".part' '" +
           mark + "'\n";
}

// Polls up to 1200 times, 50 ms apart, for about a minute.
bool WaitForFile(const std::string& path) {
    for (int i = 0; i < 1200 && !std::filesystem::exists(path); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return std::filesystem::exists(path);
}

// Success path: a 303 redirect leads to the installer. A wait window is requested for the download
// after the plain wait of the version check, both waits are hidden, and the viewer is closed.
TEST_F(UpdateCheckTest, InstallerDownloadedStartedAndViewerClosed) {
    testsupport::TempDir marks;
    std::string mark = marks.path() + "/installer-ran";
    server_.Serve("/Sonoprobe.inf", UpdateTestServer::Response(200, "1.0.4"));
    server_.Serve("/moved.exe", Raw("HTTP/1.1 303 See Other\r\nContent-Length: 0\r\n"
                                    "Location: /SonoprobeSetup.exe\r\n"));
    server_.Serve("/SonoprobeSetup.exe", UpdateTestServer::Response(200, Script(mark)));
    SetAddresses(server_.Url("/Sonoprobe.inf"), server_.Url("/moved.exe"));

    std::vector<Box> boxes = RunCheck(true, platform::IDYES);
    ASSERT_EQ(1u, boxes.size()) << Describe(boxes);
    EXPECT_EQ(U8(Question), U8(boxes[0].text));
    EXPECT_EQ((std::vector<bool>{false, true}), window_.waits);
    EXPECT_EQ(2, window_.hides);
    EXPECT_TRUE(window_.closed);

    // DeleteSetup holds the quoted installer path. That path lies in a folder of its own directly
    // under TMPDIR and keeps the file name from the redirect target.
    std::u16string deleteSetup = viewer::ViewerSettings::ReadStringSetting(u"DeleteSetup", u"");
    ASSERT_GE(deleteSetup.size(), 2u);
    ASSERT_EQ(u'"', deleteSetup.front());
    ASSERT_EQ(u'"', deleteSetup.back());
    std::string installer = U8(deleteSetup.substr(1, deleteSetup.size() - 2));
    std::filesystem::path folder = std::filesystem::path(installer).parent_path();
    EXPECT_EQ(std::filesystem::path(tmp_.path()), folder.parent_path());
    EXPECT_EQ("SonoprobeSetup.exe", std::filesystem::path(installer).filename());

    ASSERT_TRUE(WaitForFile(mark));
    testsupport::Bytes ran = testsupport::ReadFileBytes(mark);
    EXPECT_EQ(installer, std::string(ran.begin(), ran.end())); // started as itself, no shell
    // Reaps the started installer.
    waitpid(-1, nullptr, 0);

    struct stat info {};
    ASSERT_EQ(0, stat(folder.c_str(), &info));
    // The folder and the file both have mode 0700, and the file size equals the script's length.
    EXPECT_EQ(0700u, info.st_mode & 07777);
    ASSERT_EQ(0, stat(installer.c_str(), &info));
    EXPECT_EQ(0700u, info.st_mode & 07777);
    EXPECT_EQ(static_cast<off_t>(Script(mark).size()), info.st_size);
}

// With IDYES, an automatic check shows the question and then an Error! box naming the downloaded
// file under TMPDIR, which cannot be run; the viewer stays open.
TEST_F(UpdateCheckTest, InstallerThatCannotStartKeepsTheViewerOpen) {
    server_.Serve("/Sonoprobe.inf", UpdateTestServer::Response(200, "1.0.4"));
    server_.Serve("/SonoprobeSetup.exe", UpdateTestServer::Response(200, "no program at all\n"));
    SetAddresses(server_.Url("/Sonoprobe.inf"), server_.Url("/SonoprobeSetup.exe"));
    std::vector<Box> boxes = RunCheck(false, platform::IDYES);
    ASSERT_EQ(2u, boxes.size()) << Describe(boxes);
    EXPECT_EQ("Error!", U8(boxes[1].caption));
    EXPECT_EQ(0u, U8(boxes[1].text).find("Cannot start <" + tmp_.path() + "/")) << Describe(boxes);
    EXPECT_FALSE(window_.closed);
}

// A body shorter than its Content-Length, a Content-Length one byte over 512 MiB (536870913), a
// missing length and a 404 each fail the download. Only a manual check reports the failure, and
// neither kind of check leaves anything in TMPDIR or in DeleteSetup.
TEST_F(UpdateCheckTest, FailedInstallerDownloadLeavesNothing) {
    std::string head200 = "HTTP/1.1 200 OK\r\n";
    server_.Serve("/Sonoprobe.inf", UpdateTestServer::Response(200, "1.0.4"));
    server_.Serve("/short.exe", Raw(head200 + "Content-Length: 1000\r\n", "#!/bin/sh\n"));
    server_.Serve("/huge.exe", Raw(head200 + "Content-Length: 536870913\r\n", "#!/bin/sh\n"));
    server_.Serve("/nolength.exe", Raw(head200, "#!/bin/sh\n"));
    server_.Serve("/missing.exe", UpdateTestServer::Response(404, ""));
    struct Case {
        std::string path;
        std::u16string text;
    } cases[] = {
        {"/short.exe",
         u"Error downloading file\n<" + Utf8ToUtf16(server_.Url("/short.exe")) + u">!"},
        {"/huge.exe", u"Error downloading file\n<" + Utf8ToUtf16(server_.Url("/huge.exe")) + u">!"},
        {"/nolength.exe", u"File </nolength.exe> on server has zero size!"},
        {"/missing.exe", u"File </missing.exe> not found on the server 127.0.0.1!"},
    };
    for (const Case& c : cases) {
        for (bool manual : {true, false}) {
            SCOPED_TRACE(c.path + (manual ? " manual" : " automatic"));
            SetAddresses(server_.Url("/Sonoprobe.inf"), server_.Url(c.path));
            std::vector<Box> boxes = RunCheck(manual, platform::IDYES);
            ASSERT_EQ(manual ? 2u : 1u, boxes.size()) << Describe(boxes);
            EXPECT_EQ(U8(Question), U8(boxes[0].text));
            if (manual) {
                EXPECT_EQ(U8(SetupError), U8(boxes[1].caption));
                EXPECT_EQ(U8(c.text), U8(boxes[1].text));
            }
            // After every run TMPDIR must be empty: the failed download's file and folder are
            // gone.
            EXPECT_TRUE(TemporaryEntries().empty());
        }
    }
    EXPECT_FALSE(window_.closed);
    EXPECT_EQ(u"", viewer::ViewerSettings::ReadStringSetting(u"DeleteSetup", u""));
}

// TMPDIR names a folder that does not exist, so the installer file cannot be created. Unlike a
// download error, this is reported under the Error! caption to automatic checks as well.
TEST_F(UpdateCheckTest, InstallerFileThatCannotBeCreatedIsAlwaysReported) {
    server_.Serve("/Sonoprobe.inf", UpdateTestServer::Response(200, "1.0.4"));
    server_.Serve("/SonoprobeSetup.exe", UpdateTestServer::Response(200, "#!/bin/sh\n"));
    SetAddresses(server_.Url("/Sonoprobe.inf"), server_.Url("/SonoprobeSetup.exe"));
    std::string absent = tmp_.path() + "/absent";
    setenv("TMPDIR", absent.c_str(), 1);
    for (bool manual : {true, false}) {
        SCOPED_TRACE(manual ? "manual" : "automatic");
        std::vector<Box> boxes = RunCheck(manual, platform::IDYES);
        ASSERT_EQ(2u, boxes.size()) << Describe(boxes);
        EXPECT_EQ("Error!", U8(boxes[1].caption));
        std::string text = U8(boxes[1].text);
        EXPECT_EQ(0u, text.find("Cannot create new file <" + absent + "/")) << text;
        EXPECT_NE(std::string::npos, text.find("/SonoprobeSetup.exe>!")) << text;
    }
    EXPECT_FALSE(window_.closed);
}

} // namespace
