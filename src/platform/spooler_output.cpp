// Print spooler output through the CUPS client library: the destination and
// its details are looked up once; each job is a Create-Job followed by one
// document of format application/postscript, streamed as it is written.
#include "platform/spooler_output.h"

#include <cups/cups.h>
#include <dlfcn.h>

#include <memory>

#include "platform/output_file.h"

// The CUPS client library, loaded when a run first prints to a spooler: a run
// that writes to a file or standard output never loads it (nor the TLS and
// other libraries it brings), which keeps its memory and start-up small.
struct cups_library {
#define ZORVEL_CUPS_FUNCTIONS(F)                                                               \
  F(cupsCancelDestJob) F(cupsCopyDestInfo) F(cupsCreateDestJob) F(cupsDoRequest)              \
  F(cupsEncryption) F(cupsFinishDestDocument) F(cupsFreeDestInfo) F(cupsFreeDests)            \
  F(cupsGetNamedDest) F(cupsServer) F(cupsStartDestDocument) F(cupsWriteRequestData)          \
  F(httpClose) F(httpConnect2) F(httpSetTimeout) F(ippDelete) F(ippNewRequest) F(ippPort)
#define ZORVEL_CUPS_POINTER(name) decltype(&::name) name = nullptr;
  ZORVEL_CUPS_FUNCTIONS(ZORVEL_CUPS_POINTER)
#undef ZORVEL_CUPS_POINTER

  // Loads the library (its soname, as the package installs it) and every
  // function; false when any of them is missing.
  bool load() {
    handle = ::dlopen("libcups.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!handle) return false;
    bool found = true;
#define ZORVEL_CUPS_LOOKUP(name)                                             \
  name = reinterpret_cast<decltype(name)>(::dlsym(handle, #name)); \
  found = found && name != nullptr;
    ZORVEL_CUPS_FUNCTIONS(ZORVEL_CUPS_LOOKUP)
#undef ZORVEL_CUPS_LOOKUP
    return found;
  }
#undef ZORVEL_CUPS_FUNCTIONS

  // The library stays loaded until the process ends: libcups keeps state
  // (its connection, its thread-local globals) that must outlive every call.
  void* handle = nullptr;
};

namespace {

// The statuses up to this one mean the request was carried out.
constexpr ipp_status_t last_success = IPP_STATUS_OK_CONFLICTING;
// How long withdrawing a job may wait for the spooler to answer.
constexpr int cancel_timeout_ms = 30000;
// How long the spooler may take to connect and to answer a first question.
constexpr int connect_timeout_ms = 5000;
constexpr double answer_timeout_s = 5.0;

// Tells libcups to stop waiting once the timeout has passed.
int give_up(http_t*, void*) { return 0; }

// True when the print server answers at all within the bounds above. Finding
// a destination through libcups would wait a minute or more on a server that
// accepts connections and never answers.
bool spooler_answers(const cups_library& cups) {
  http_t* http = cups.httpConnect2(cups.cupsServer(), cups.ippPort(), nullptr, AF_UNSPEC, cups.cupsEncryption(), 1,
                              connect_timeout_ms, nullptr);
  if (!http) return false;
  cups.httpSetTimeout(http, answer_timeout_s, give_up, nullptr);
  ipp_t* response = cups.cupsDoRequest(http, cups.ippNewRequest(IPP_OP_CUPS_GET_DEFAULT), "/");
  const bool answered = response != nullptr;
  cups.ippDelete(response);
  cups.httpClose(http);
  return answered;
}

}  // namespace

spooler_output::spooler_output() = default;

spooler_output::~spooler_output() {
  abort_job();
  release();
}

void spooler_output::release() {
  if (info_) cups_->cupsFreeDestInfo(info_);
  if (dest_) cups_->cupsFreeDests(1, dest_);
  info_ = nullptr;
  dest_ = nullptr;
}

bool spooler_output::open(std::string_view name) {
  abort_job();
  release();
  std::string printer(name);
  std::string instance;
  if (size_t slash = printer.find('/'); slash != std::string::npos) {
    instance = printer.substr(slash + 1);
    printer.erase(slash);
  }
  if (!name.empty() && printer.empty()) return false;
  if (!cups_) {
    auto loaded = std::make_unique<cups_library>();
    if (!loaded->load()) return false;
    cups_ = std::move(loaded);
  }
  if (!spooler_answers(*cups_)) return false;
  dest_ = cups_->cupsGetNamedDest(CUPS_HTTP_DEFAULT, printer.empty() ? nullptr : printer.c_str(),
                           instance.empty() ? nullptr : instance.c_str());
  if (!dest_) return false;
  info_ = cups_->cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest_);
  if (!info_) {
    release();
    return false;
  }
  return true;
}

std::string spooler_output::name() const {
  if (!dest_) return {};
  std::string shown = dest_->name;
  if (dest_->instance) shown = shown + "/" + dest_->instance;
  return shown;
}

bool spooler_output::begin_job(const std::string& name) {
  abort_job();
  if (!dest_) return false;
  const char* job_name = name.empty() ? nullptr : name.c_str();
  // The destination's own options (lpoptions and the server's defaults) go
  // with every job, as lp sends them.
  int job_id = 0;
  if (cups_->cupsCreateDestJob(CUPS_HTTP_DEFAULT, dest_, info_, &job_id, job_name, dest_->num_options,
                        dest_->options) > last_success ||
      job_id <= 0) {
    return false;
  }
  job_id_ = job_id;
  // A stop signal from here on waits until the job can be withdrawn: the
  // signal handler cannot talk to the spooler.
  output_file::defer_stop_signals(true);
  if (cups_->cupsStartDestDocument(CUPS_HTTP_DEFAULT, dest_, info_, job_id_, job_name,
                            CUPS_FORMAT_POSTSCRIPT, 0, nullptr, 1) != HTTP_STATUS_CONTINUE) {
    abort_job();
    return false;
  }
  obey_deferred_signal();
  return true;
}

bool spooler_output::write(const char* data, size_t size) {
  if (job_id_ <= 0) return false;
  while (size > 0) {
    // libcups takes at most an int's worth at a time.
    const size_t piece = size < (1u << 30) ? size : (1u << 30);
    if (cups_->cupsWriteRequestData(CUPS_HTTP_DEFAULT, data, piece) != HTTP_STATUS_CONTINUE) {
      return false;
    }
    obey_deferred_signal();
    data += piece;
    size -= piece;
  }
  return true;
}

bool spooler_output::end_job() {
  if (job_id_ <= 0) return false;
  if (cups_->cupsFinishDestDocument(CUPS_HTTP_DEFAULT, dest_, info_) > last_success) {
    abort_job();
    return false;
  }
  job_id_ = 0;
  output_file::defer_stop_signals(false);
  return true;
}

void spooler_output::obey_deferred_signal() {
  if (const int signal_number = output_file::deferred_stop_signal()) {
    abort_job();
    output_file::end_run_by_signal(signal_number);
  }
}

void spooler_output::abort_job() {
  if (job_id_ <= 0) return;
  const int job_id = job_id_;
  job_id_ = 0;
  // On a connection of its own: the shared one may stand in the middle of a
  // document whose transfer has just failed.
  http_t* http = cups_->httpConnect2(cups_->cupsServer(), cups_->ippPort(), nullptr, AF_UNSPEC, cups_->cupsEncryption(), 1,
                              cancel_timeout_ms, nullptr);
  cups_->cupsCancelDestJob(http ? http : CUPS_HTTP_DEFAULT, dest_, job_id);
  if (http) cups_->httpClose(http);
  output_file::defer_stop_signals(false);
}
