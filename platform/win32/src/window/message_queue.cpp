// The message queue: posted and input messages, WM_QUIT, WM_PAINT and WM_TIMER in Windows' order, the
// character translation of key messages, dispatching and waiting.
#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "win32/clock.h"
#include "win32/sdl_window.h"
#include "win32/cursor.h"
#include "win32/keys.h"
#include "window_internal.h"

namespace win32::detail {

namespace {

struct Timer {
    HWND hwnd;
    UINT_PTR id;
    UINT elapse;
    DWORD due;
    TIMERPROC proc;
};

struct Queue {
    std::mutex lock;
    std::condition_variable wake;
    std::deque<QueuedMessage> posted;
    std::deque<QueuedMessage> input;
    bool quit = false;
    int quitCode = 0;
    bool woken = false;
    std::vector<Timer> timers;
    UINT_PTR nextTimerId = 0x7FF0;
    DWORD lastMessageTime = 0;
    QueuedMessage lastKey;  // the last key-down handed out, for TranslateMessage
    bool lastKeyTranslatable = false;
};

Queue& Q() {
    static Queue* q = new Queue;
    return *q;
}

const std::thread::id g_uiThread = std::this_thread::get_id();

POINT CursorNow() {
    POINT p{0, 0};
    GetCursorPos(&p);
    return p;
}

bool MatchesFilter(const MSG& m, HWND hwnd, UINT lo, UINT hi) {
    if (hwnd == reinterpret_cast<HWND>(intptr_t(-1))) {
        if (m.hwnd) return false;
    } else if (hwnd) {
        if (m.hwnd != hwnd && !IsChild(hwnd, m.hwnd)) return false;
    }
    if (lo == 0 && hi == 0) return true;
    return m.message >= lo && m.message <= hi;
}

bool IsKeyDown(UINT message) { return message == WM_KEYDOWN || message == WM_SYSKEYDOWN; }

bool TakeFrom(std::deque<QueuedMessage>& q, MSG* out, HWND hwnd, UINT lo, UINT hi, bool remove, QueuedMessage* taken) {
    for (auto it = q.begin(); it != q.end(); ++it) {
        if (!MatchesFilter(it->msg, hwnd, lo, hi)) continue;
        *out = it->msg;
        if (taken) *taken = *it;
        if (remove) q.erase(it);
        return true;
    }
    return false;
}

// WM_PAINT for a window with an update region (it stays until the region is validated).
bool FindPaint(MSG* out, HWND hwnd, UINT lo, UINT hi) {
    for (HWND h : AllWindows()) {
        Window* w = FindQuiet(h);
        if (!w || !w->hasUpdate || !IsWindowVisible(h)) continue;
        MSG m{h, WM_PAINT, 0, 0, Now(), CursorNow()};
        if (!MatchesFilter(m, hwnd, lo, hi)) continue;
        *out = m;
        return true;
    }
    return false;
}

bool FindTimer(MSG* out, HWND hwnd, UINT lo, UINT hi, bool remove) {
    DWORD now = Now();
    std::lock_guard<std::mutex> g(Q().lock);
    for (Timer& t : Q().timers) {
        if ((int32_t)(now - t.due) < 0) continue;
        MSG m{t.hwnd, WM_TIMER, t.id, reinterpret_cast<LPARAM>(t.proc), now, CursorNow()};
        if (!MatchesFilter(m, hwnd, lo, hi)) continue;
        if (remove) t.due = now + t.elapse;
        *out = m;
        return true;
    }
    return false;
}

DWORD NextTimerDelay() {
    DWORD now = Now();
    DWORD best = INFINITE;
    std::lock_guard<std::mutex> g(Q().lock);
    for (const Timer& t : Q().timers) {
        int32_t left = (int32_t)(t.due - now);
        best = std::min<DWORD>(best, left <= 0 ? 0 : (DWORD)left);
    }
    return best;
}

void Pump() {
    PumpDesktopEvents();
    ProcessCursorRefresh();
    EndSizeMoveIfQuiet(Now(), false);
}

bool Peek(MSG* msg, HWND hwnd, UINT lo, UINT hi, UINT flags) {
    bool remove = (flags & PM_REMOVE) != 0;
    Pump();
    QueuedMessage taken;
    bool found = false;
    {
        std::lock_guard<std::mutex> g(Q().lock);
        if (TakeFrom(Q().posted, msg, hwnd, lo, hi, remove, &taken)) {
            found = true;
        } else if (TakeFrom(Q().input, msg, hwnd, lo, hi, remove, &taken)) {
            found = true;
        } else if (Q().quit && (!hwnd || hwnd == reinterpret_cast<HWND>(intptr_t(-1))) &&
                   ((lo == 0 && hi == 0) || (WM_QUIT >= lo && WM_QUIT <= hi))) {
            *msg = MSG{nullptr, WM_QUIT, (WPARAM)(intptr_t)Q().quitCode, 0, Now(), CursorNow()};
            if (remove) Q().quit = false;
            return true;
        }
        if (found && remove) {
            Q().lastMessageTime = msg->time;
            if (IsKeyDown(msg->message)) {
                Q().lastKey = taken;
                Q().lastKeyTranslatable = true;
            }
        }
    }
    if (found) {
        if (remove && taken.fromDesktop) KeyStateFromMessage(*msg);
        return true;
    }
    if (FindPaint(msg, hwnd, lo, hi)) return true;
    return FindTimer(msg, hwnd, lo, hi, remove);
}

}  // namespace

DWORD Now() { return GetTickCount(); }

void WakeQueue() {
    {
        std::lock_guard<std::mutex> g(Q().lock);
        Q().woken = true;
    }
    Q().wake.notify_all();
    WakeDesktop();
}

void PostInput(const MSG& msg, bool coalesceMouseMove) {
    {
        std::lock_guard<std::mutex> g(Q().lock);
        auto& in = Q().input;
        if (coalesceMouseMove && msg.message == WM_MOUSEMOVE && !in.empty() && in.back().msg.message == WM_MOUSEMOVE &&
            in.back().msg.hwnd == msg.hwnd) {
            in.back().msg = msg;
        } else {
            QueuedMessage q;
            q.msg = msg;
            q.fromDesktop = true;
            in.push_back(q);
        }
    }
    WakeQueue();
}

void AttachTextToLastKey(const std::u16string& text, HWND target) {
    {
        std::lock_guard<std::mutex> g(Q().lock);
        auto& in = Q().input;
        for (auto it = in.rbegin(); it != in.rend(); ++it) {
            if (IsKeyDown(it->msg.message)) {
                it->chars += text;
                return;
            }
            if (it->msg.message == WM_KEYUP || it->msg.message == WM_SYSKEYUP) break;
        }
        if (Q().lastKeyTranslatable) {
            Q().lastKey.chars += text;
            return;
        }
    }
    // The key was handed out and translated already (or there was none): the text comes on its own.
    for (char16_t c : text) PostMessageW(target, WM_CHAR, c, 1);
}

void RemoveMessagesFor(HWND hwnd) {
    std::lock_guard<std::mutex> g(Q().lock);
    for (auto* q : {&Q().posted, &Q().input}) {
        q->erase(std::remove_if(q->begin(), q->end(), [&](const QueuedMessage& m) { return m.msg.hwnd == hwnd; }),
                 q->end());
    }
}

void KillTimersFor(HWND hwnd) {
    std::lock_guard<std::mutex> g(Q().lock);
    auto& t = Q().timers;
    t.erase(std::remove_if(t.begin(), t.end(), [&](const Timer& x) { return x.hwnd == hwnd && hwnd; }), t.end());
}

void ResetQueue() {
    std::lock_guard<std::mutex> g(Q().lock);
    Q().posted.clear();
    Q().input.clear();
    Q().timers.clear();
    Q().quit = false;
    Q().quitCode = 0;
    Q().lastKeyTranslatable = false;
}

}  // namespace win32::detail

using namespace win32::detail;

BOOL PostMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // Window checks read the table, which belongs to the user-interface thread; other threads post blind.
    if (hwnd && std::this_thread::get_id() == g_uiThread && !Find(hwnd)) return FALSE;
    {
        std::lock_guard<std::mutex> g(Q().lock);
        QueuedMessage q;
        q.msg = MSG{hwnd, message, wParam, lParam, Now(), POINT{0, 0}};
        Q().posted.push_back(q);
    }
    WakeQueue();
    return TRUE;
}

BOOL PostThreadMessageW(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam) {
    if (threadId != GetCurrentThreadId()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return PostMessageW(nullptr, message, wParam, lParam);
}

DWORD GetCurrentThreadId() {
    static const DWORD id = 1;
    return std::this_thread::get_id() == g_uiThread ? id : id + 1;
}

LRESULT SendMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* w = Find(hwnd);
    if (!w || !w->proc) return 0;
    return w->proc(hwnd, message, wParam, lParam);
}

BOOL PeekMessageW(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags) {
    if (!msg) return FALSE;
    return Peek(msg, hwnd, filterMin, filterMax, removeFlags) ? TRUE : FALSE;
}

BOOL GetMessageW(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax) {
    if (!msg) return -1;
    if (hwnd && hwnd != reinterpret_cast<HWND>(intptr_t(-1)) && !Find(hwnd)) return -1;
    for (;;) {
        if (Peek(msg, hwnd, filterMin, filterMax, PM_REMOVE)) return msg->message == WM_QUIT ? 0 : 1;
        if (hwnd && hwnd != reinterpret_cast<HWND>(intptr_t(-1)) && !FindQuiet(hwnd)) return -1;
        DWORD wait = std::min(NextTimerDelay(), NextSizeMoveDeadline(Now()));
        WaitForEvents(wait);
    }
}

BOOL WaitMessage() {
    MSG m;
    while (!Peek(&m, nullptr, 0, 0, PM_NOREMOVE)) {
        WaitForEvents(std::min(NextTimerDelay(), NextSizeMoveDeadline(Now())));
    }
    return TRUE;
}

DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD timeoutMs, DWORD wakeMask) {
    if (count != 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    DWORD start = Now();
    for (;;) {
        if (GetQueueStatus(wakeMask) >> 16) return WAIT_OBJECT_0;
        DWORD elapsed = Now() - start;
        if (timeoutMs != INFINITE && elapsed >= timeoutMs) return WAIT_TIMEOUT;
        DWORD left = timeoutMs == INFINITE ? INFINITE : timeoutMs - elapsed;
        WaitForEvents(std::min({left, NextTimerDelay(), NextSizeMoveDeadline(Now())}));
        if (timeoutMs != INFINITE && Now() - start >= timeoutMs && !(GetQueueStatus(wakeMask) >> 16))
            return WAIT_TIMEOUT;
    }
}

DWORD GetQueueStatus(UINT flags) {
    Pump();
    DWORD status = 0;
    {
        std::lock_guard<std::mutex> g(Q().lock);
        if (!Q().posted.empty() || Q().quit) status |= QS_POSTMESSAGE | QS_ALLPOSTMESSAGE;
        for (const auto& m : Q().input) {
            UINT id = m.msg.message;
            if (id >= WM_KEYFIRST && id <= WM_KEYLAST)
                status |= QS_KEY;
            else if (id == WM_MOUSEMOVE)
                status |= QS_MOUSEMOVE;
            else if (id >= WM_MOUSEFIRST && id <= WM_MOUSELAST)
                status |= QS_MOUSEBUTTON;
            else
                status |= QS_POSTMESSAGE;
        }
    }
    MSG m;
    if (FindPaint(&m, nullptr, 0, 0)) status |= QS_PAINT;
    if (NextTimerDelay() == 0) status |= QS_TIMER;
    status &= flags;
    return (status << 16) | status;
}

DWORD GetMessageTime() { return Q().lastMessageTime; }

BOOL TranslateMessage(const MSG* msg) {
    if (!msg) return FALSE;
    UINT m = msg->message;
    if (m != WM_KEYDOWN && m != WM_SYSKEYDOWN && m != WM_KEYUP && m != WM_SYSKEYUP) return FALSE;
    if (m == WM_KEYUP || m == WM_SYSKEYUP) return TRUE;
    std::u16string chars;
    bool fromDesktop = false;
    {
        std::lock_guard<std::mutex> g(Q().lock);
        const MSG& k = Q().lastKey.msg;
        if (Q().lastKeyTranslatable && k.hwnd == msg->hwnd && k.message == m && k.wParam == msg->wParam &&
            k.lParam == msg->lParam && k.time == msg->time) {
            chars = Q().lastKey.chars;
            fromDesktop = Q().lastKey.fromDesktop;
            Q().lastKeyTranslatable = false;
        }
    }
    if (chars.empty()) {
        bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0;
        bool alt = m == WM_SYSKEYDOWN || GetKeyState(VK_MENU) < 0;
        bool caps = (GetKeyState(VK_CAPITAL) & 1) != 0;
        chars = FallbackChars((UINT)msg->wParam, shift, ctrl, alt, caps, fromDesktop);
    }
    UINT charMessage = m == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
    for (char16_t c : chars) {
        std::lock_guard<std::mutex> g(Q().lock);
        QueuedMessage q;
        q.msg = MSG{msg->hwnd, charMessage, c, msg->lParam, msg->time, msg->pt};
        Q().posted.push_back(q);
    }
    return TRUE;
}

LRESULT DispatchMessageW(const MSG* msg) {
    if (!msg) return 0;
    if (msg->message == WM_TIMER && msg->lParam) {
        reinterpret_cast<TIMERPROC>(msg->lParam)(msg->hwnd, WM_TIMER, msg->wParam, Now());
        return 0;
    }
    if (!msg->hwnd) return 0;
    return SendMessageW(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

void PostQuitMessage(int exitCode) {
    {
        std::lock_guard<std::mutex> g(Q().lock);
        Q().quit = true;
        Q().quitCode = exitCode;
    }
    WakeQueue();
}

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC proc) {
    if (hwnd && !Find(hwnd)) return 0;
    elapseMs = std::clamp<UINT>(elapseMs, 10, 0x7FFFFFFF);
    std::lock_guard<std::mutex> g(Q().lock);
    if (!hwnd) id = Q().nextTimerId++;
    for (Timer& t : Q().timers) {
        if (t.hwnd == hwnd && t.id == id) {
            t.elapse = elapseMs;
            t.due = Now() + elapseMs;
            t.proc = proc;
            return hwnd ? 1 : id;
        }
    }
    Q().timers.push_back(Timer{hwnd, id, elapseMs, Now() + elapseMs, proc});
    return hwnd ? (id ? id : 1) : id;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
    std::lock_guard<std::mutex> g(Q().lock);
    auto& t = Q().timers;
    auto it = std::find_if(t.begin(), t.end(), [&](const Timer& x) { return x.hwnd == hwnd && x.id == id; });
    if (it == t.end()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    t.erase(it);
    // A WM_TIMER already retrieved is not taken back, as on Windows; none is left queued here.
    return TRUE;
}

namespace win32::detail {

// Waits for the condition variable when the desktop is not running.
void WaitOnQueue(DWORD timeoutMs) {
    std::unique_lock<std::mutex> g(Q().lock);
    auto ready = [] { return Q().woken; };
    if (timeoutMs == INFINITE)
        Q().wake.wait(g, ready);
    else
        Q().wake.wait_for(g, std::chrono::milliseconds(timeoutMs), ready);
    Q().woken = false;
}

}  // namespace win32::detail
