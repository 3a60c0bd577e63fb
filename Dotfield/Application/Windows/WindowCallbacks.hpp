#pragma once
// The callbacks one operator window hands to whatever outlives it: the status
// poll's slots, a device's observers, the shell. A window's `make` wraps each
// such callback with guard(); the window registry ends the set when the
// window is released, before its controller goes, so no poll tick, device
// report or hook reaches a freed window:
//
//   .make = [holder](AppDelegate& delegate, WindowCallbacks& callbacks) {
//       *holder = std::make_unique<Controller>();
//       Controller* made = holder->get();
//       delegate.pollWindows().update([&](DispenserStatusPollWindows& windows) {
//           windows.surfaceCantDispenserConnected =
//               callbacks.guard<void(bool)>([made](bool connected) { made->setDispenserConnected(connected);
//               });
//       });
//   },
//
// A guarded callback runs while the set lives and does nothing (answering a
// default value) once it has ended. end() waits for a call under way on
// another thread, so a guarded callback must not itself wait for the thread
// that releases windows (the main thread); one called on the main thread, or
// one that only queues work there, is fine.

#include <functional>
#include <memory>
#include <mutex>
#include <utility>

namespace Dotfield {

class WindowCallbacks {
  public:
    WindowCallbacks() = default;
    // Ends the set; from inside one of its own callbacks that is logged, since
    // the callback goes on with what it refers to gone.
    ~WindowCallbacks();
    WindowCallbacks(const WindowCallbacks&) = delete;
    WindowCallbacks& operator=(const WindowCallbacks&) = delete;

    // `callback`, run only while this set has not ended.
    template <typename Signature, typename Callback> std::function<Signature> guard(Callback callback) {
        return Guarded<Signature>{liveness_, std::function<Signature>(std::move(callback))};
    }

    // From now on no guarded callback runs; returns once a call under way on
    // another thread has finished. Any thread but that of a guarded call:
    // from inside one of the set's own callbacks it is refused with a
    // std::logic_error (and logged), since that callback would go on after
    // the end.
    void end();
    bool ended() const;

  private:
    struct Liveness {
        std::recursive_mutex mutex;
        bool live = true;
    };

    // Marks the calling thread as inside a call of the set while it lives.
    class InsideCall {
      public:
        explicit InsideCall(const Liveness* liveness);
        ~InsideCall();
        InsideCall(const InsideCall&) = delete;
        InsideCall& operator=(const InsideCall&) = delete;
    };
    static bool insideCallOf(const Liveness* liveness);

    template <typename Signature> struct Guarded;
    template <typename Result, typename... Arguments> struct Guarded<Result(Arguments...)> {
        std::shared_ptr<Liveness> liveness;
        std::function<Result(Arguments...)> callback;

        Result operator()(Arguments... arguments) const {
            std::lock_guard lock(liveness->mutex);
            if (!liveness->live) {
                return Result();
            }
            const InsideCall inside(liveness.get());
            return callback(std::forward<Arguments>(arguments)...);
        }
    };

    const std::shared_ptr<Liveness> liveness_ = std::make_shared<Liveness>();
};

} // namespace Dotfield
