// What the tests that run the real program on a private X server share: the program and its window
// manager as child processes, the environment that keeps them inside a test folder, the program's
// registry values, the journal's lines, window lookups, and screenshots and PNG files as pictures.
#pragma once

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "win32/win32.h"

std::string ReadText(const std::filesystem::path& path);
std::vector<uint8_t> ReadBytes(const std::filesystem::path& path);

// The texts of the journal's lines, in order, without their time and level.
std::vector<std::string> JournalTexts(const std::string& journal);
// Every text of `order` is among `texts`, in that order (others may lie between).
::testing::AssertionResult InOrder(const std::vector<std::string>& texts, const std::vector<std::string>& order);

// A child process with its own environment; standard output goes nowhere, standard error to `errors`.
// Killed when still running at destruction.
class Process {
public:
    Process(const std::vector<std::string>& args, const std::vector<std::string>& env,
            const std::filesystem::path& errors);
    ~Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    bool Started() const { return m_pid > 0; }
    pid_t Pid() const { return m_pid; }
    int ExitCode() const { return m_status; }
    bool Running();
    // The exit code; -1 when it did not end in time (it is then killed), -2 when it never started, -3 for
    // a signal.
    int Wait(std::chrono::milliseconds limit);

private:
    static constexpr int kRunning = -100;
    pid_t m_pid = -1;
    int m_status = kRunning;
};

// The environment for the program and its helpers on `display`, with its registry, data, runtime, config
// and home folders made under `root`. FONTCONFIG_FILE is `fonts`; LD_LIBRARY_PATH is passed on.
std::vector<std::string> ProgramEnvironment(const std::string& display, const std::filesystem::path& root,
                                            const char* fonts);

// The program's values under HKEY_CURRENT_USER, in the registry folder AQUA_REGISTRY_DIR names.
extern const char16_t kProgramKey[];
DWORD UserDword(const char16_t* name);  // 0xDEADBEEF when missing
void SetUserDword(const char16_t* name, DWORD value);

// Waits until the window manager `manager` has taken the screen; false when it ended or never did.
bool WaitForWindowManager(Display* display, Process& manager);
// The process id a window's _NET_WM_PID names; -1 without one.
long WindowPid(Display* display, Window window);
// What a window manager sends when the window's close button is pressed.
void SendCloseRequest(Display* display, Window window);

// An RGB picture: a screenshot of a window or a PNG file.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;  // 0xAARRGGBB; screenshots are opaque
    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    bool Empty() const { return pixels.empty(); }
};
Picture ReadPng(const std::filesystem::path& path);  // empty when it does not read
bool WritePng(const Picture& picture, const std::filesystem::path& path);
// The window's contents; empty when the window is gone.
Picture WindowPicture(Display* display, Window window);

int Channel(uint32_t colour, int shift);
// Every colour channel of a and b lies within `tolerance`.
bool Near(uint32_t a, uint32_t b, int tolerance);
bool Dark(uint32_t colour);
