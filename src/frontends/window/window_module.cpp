// The entry of the window's module: the program loads it only to play in a
// window, so that a run without one needs none of SDL and X11.
#include "frontends/window/window_module.h"

#include "frontends/window/window_frontend.h"

namespace window {
namespace {

class OpenWindow : public Window {
public:
    explicit OpenWindow(std::unique_ptr<WindowFrontend> frontend) : frontend_(std::move(frontend)) {}
    Frontend& frontend() override { return *frontend_; }
    void tellFault(std::string text) override { frontend_->tellFault(std::move(text)); }
    bool anotherDayAsked() const override { return frontend_->anotherDayAsked(); }
    void setTitle(std::string title) override { frontend_->setTitle(std::move(title)); }
    void watch(const Game* g) override { frontend_->watch(g); }

private:
    std::unique_ptr<WindowFrontend> frontend_;
};

std::unique_ptr<Window> open(const WindowSettings& settings, std::string& why) {
    auto frontend = WindowFrontend::open(settings, why);
    if (!frontend) return nullptr;
    return std::make_unique<OpenWindow>(std::move(frontend));
}

}  // namespace
}  // namespace window

extern "C" {
extern const window::WindowModule kelvano_window_module;
const window::WindowModule kelvano_window_module{.open = window::open};
}
