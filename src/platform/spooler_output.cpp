// Print spooler output through the CUPS client library: the destination and
// its details are looked up once; each job is a Create-Job followed by one
// document of format application/postscript, streamed as it is written.
#include "platform/spooler_output.h"

#include <cups/cups.h>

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
bool spooler_answers() {
  http_t* http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                              connect_timeout_ms, nullptr);
  if (!http) return false;
  httpSetTimeout(http, answer_timeout_s, give_up, nullptr);
  ipp_t* response = cupsDoRequest(http, ippNewRequest(IPP_OP_CUPS_GET_DEFAULT), "/");
  const bool answered = response != nullptr;
  ippDelete(response);
  httpClose(http);
  return answered;
}

}  // namespace

spooler_output::~spooler_output() {
  cancel_job();
  release();
}

void spooler_output::release() {
  if (info_) cupsFreeDestInfo(info_);
  if (dest_) cupsFreeDests(1, dest_);
  info_ = nullptr;
  dest_ = nullptr;
}

bool spooler_output::open(std::string_view name) {
  cancel_job();
  release();
  std::string printer(name);
  std::string instance;
  if (size_t slash = printer.find('/'); slash != std::string::npos) {
    instance = printer.substr(slash + 1);
    printer.erase(slash);
  }
  if (!name.empty() && printer.empty()) return false;
  if (!spooler_answers()) return false;
  dest_ = cupsGetNamedDest(CUPS_HTTP_DEFAULT, printer.empty() ? nullptr : printer.c_str(),
                           instance.empty() ? nullptr : instance.c_str());
  if (!dest_) return false;
  info_ = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest_);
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
  cancel_job();
  if (!dest_) return false;
  const char* job_name = name.empty() ? nullptr : name.c_str();
  // The destination's own options (lpoptions and the server's defaults) go
  // with every job, as lp sends them.
  int job_id = 0;
  if (cupsCreateDestJob(CUPS_HTTP_DEFAULT, dest_, info_, &job_id, job_name, dest_->num_options,
                        dest_->options) > last_success ||
      job_id <= 0) {
    return false;
  }
  job_id_ = job_id;
  if (cupsStartDestDocument(CUPS_HTTP_DEFAULT, dest_, info_, job_id_, job_name,
                            CUPS_FORMAT_POSTSCRIPT, 0, nullptr, 1) != HTTP_STATUS_CONTINUE) {
    cancel_job();
    return false;
  }
  return true;
}

bool spooler_output::send(std::string_view bytes) {
  if (job_id_ <= 0) return false;
  while (!bytes.empty()) {
    // libcups takes at most an int's worth at a time.
    const size_t piece = bytes.size() < (1u << 30) ? bytes.size() : (1u << 30);
    if (cupsWriteRequestData(CUPS_HTTP_DEFAULT, bytes.data(), piece) != HTTP_STATUS_CONTINUE) {
      return false;
    }
    bytes.remove_prefix(piece);
  }
  return true;
}

bool spooler_output::end_job() {
  if (job_id_ <= 0) return false;
  if (cupsFinishDestDocument(CUPS_HTTP_DEFAULT, dest_, info_) > last_success) {
    cancel_job();
    return false;
  }
  job_id_ = 0;
  return true;
}

void spooler_output::cancel_job() {
  if (job_id_ <= 0) return;
  const int job_id = job_id_;
  job_id_ = 0;
  // On a connection of its own: the shared one may stand in the middle of a
  // document whose transfer has just failed.
  http_t* http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                              cancel_timeout_ms, nullptr);
  cupsCancelDestJob(http ? http : CUPS_HTTP_DEFAULT, dest_, job_id);
  if (http) httpClose(http);
}
