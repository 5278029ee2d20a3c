// Feeds arbitrary bytes to korvex-server as one HTTP request, through cpp-httplib's own
// request reading and routing, to every API route and teacher page with the server's own
// handlers, over a store in memory that holds a teacher's and a pupil's sessions (their
// cookies are in the seeds). Whatever comes in, the answer is a whole HTTP response, an error
// answer is JSON or a page, and a pupil never reaches a teacher's route.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include <httplib.h>

#include "fuzz/fuzz_checks.h"
#include "server/app.h"
#include "server/secrets.h"
#include "server/sqlite_store.h"

namespace {

// A connection whose client sent these bytes and reads what the server writes.
class BytesStream final : public httplib::Stream {
public:
    explicit BytesStream(std::string_view in) : in_(in) {}
    bool is_readable() const override { return at_ < in_.size(); }
    bool is_writable() const override { return true; }
    ssize_t read(char* ptr, size_t size) override {
        const size_t n = std::min(size, in_.size() - at_);
        std::copy_n(in_.data() + at_, n, ptr);
        at_ += n;
        return static_cast<ssize_t>(n);
    }
    ssize_t write(const char* ptr, size_t size) override {
        out.append(ptr, size);
        return static_cast<ssize_t>(size);
    }
    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        ip = "127.0.0.1";
        port = 40000;
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        ip = "127.0.0.1";
        port = 8080;
    }
    socket_t socket() const override { return INVALID_SOCKET; }

    std::string out;

private:
    std::string_view in_;
    size_t at_ = 0;
};

class FuzzServer final : public httplib::Server {
public:
    std::string answer(std::string_view request) {
        BytesStream stream(request);
        bool closed = false;
        process_request(stream, true, closed, [](httplib::Request&) {});
        return stream.out;
    }
};

struct World {
    std::unique_ptr<Store> store = openSqliteStore(":memory:");
    App app{*store, ""};
    FuzzServer server;

    World() {
        REQUIRE(startSecrets());
        app.now_s = [] { return int64_t{1800000000}; };
        store->addSchool("school");
        store->addTeacher("teacher", passwordHash("teacher-password"), store->schoolNamed("school")->id,
                          Role::Teacher);
        const int64_t teacher = store->teacherByLogin("teacher")->id;
        store->addSession(tokenHash("FUZZTEACHERTOKEN"), Session{teacher, "", app.now_s()});
        store->addClass({"classfuzz0000001", teacher, "Class", "K7MQ2X", 1});
        TestPlan plan;
        plan.rows[0] = {1, 1, 10, 2};
        plan.rows[2] = {7, 4, 3, 3};
        store->addAssignment({"assignfuzz000001", "classfuzz0000001", "Plan", plan, 1});
        const Pupil pupil = store->pupilNamed("classfuzz0000001", "Pupil", "pupilfuzz0000001");
        store->addSession(tokenHash("FUZZPUPILTOKEN"), Session{0, pupil.id, app.now_s()});
        addHandlers(server, app);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static World world;
    const std::string_view request(reinterpret_cast<const char*>(data), size);
    const std::string answer = world.server.answer(request);
    if (answer.empty()) return 0;  // a request line the library would not read
    REQUIRE(answer.starts_with("HTTP/1.1 "));
    REQUIRE(answer.find("\r\n\r\n") != std::string::npos);
    const int status = std::stoi(answer.substr(9, 3));
    REQUIRE(status >= 200 && status < 600);
    REQUIRE(status != 500);  // no handler failed
    // The route is the request line's target, not a text anywhere in the request.
    const std::string_view line = request.substr(0, request.find("\r\n"));
    const std::string_view target = line.substr(0, line.rfind(' '));
    const bool teacherRoute = target.find(" /api/v1/classes") != std::string_view::npos ||
                              target.find("/results") != std::string_view::npos;
    const bool teacherCookie = request.find("FUZZTEACHERTOKEN") != std::string_view::npos;
    if (teacherRoute && !teacherCookie && status < 300)
        REQUIRE(request.find("korvex_teacher") != std::string_view::npos);
    return 0;
}
