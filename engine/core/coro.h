#pragma once
// One coroutine spelling for g++ (<coroutine>) and the web toolchain's libc++ 13,
// which only ships <experimental/coroutine>.
#if __has_include(<coroutine>) && !defined(CF_FORCE_EXPERIMENTAL_COROUTINE)
#include <coroutine>
namespace cf::coro {
using std::coroutine_handle;
using std::suspend_always;
using std::suspend_never;
}  // namespace cf::coro
#else
#include <experimental/coroutine>
namespace cf::coro {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace cf::coro
#endif
