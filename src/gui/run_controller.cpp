#include "gui/run_controller.h"

#include <chrono>
#include <utility>

namespace cpe {

RunController::~RunController() {
  if (worker_.joinable()) {
    if (cancel_) cancel_->cancel();
    worker_.join();
  }
}

void RunController::start(std::function<void(const std::shared_ptr<CancelToken>&)> work) {
  if (in_progress_) return;
  auto token = std::make_shared<CancelToken>();
  cancel_ = token;
  in_progress_ = true;
  stop_requested_ = false;
  worker_done_ = false;
  router_touched_ = false;
  worker_ = std::thread([this, work = std::move(work), token = std::move(token)] {
    work(token);
    worker_done_ = true;
  });
}

void RunController::request_stop() {
  if (!in_progress_ || stop_requested_) return;
  stop_requested_ = true;
  cancel_->cancel();
}

void RunController::hold() {
  if (in_progress_ && cancel_) cancel_->hold();
}

void RunController::release() {
  if (cancel_) cancel_->release();
}

void RunController::finish() {
  if (worker_.joinable()) worker_.join();
  in_progress_ = false;
  stop_requested_ = false;
  cancel_.reset();
}

void RunController::stop_and_wait(const std::function<void()>& serve_events) {
  if (!worker_.joinable()) return;
  cancel_->cancel();
  while (!worker_done_.load()) {
    serve_events();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  worker_.join();
}

}  // namespace cpe
