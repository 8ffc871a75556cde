// The end request that the host's SIGTERM makes: the loop sees it and ends the saver in order.
#include "SaverEnd.h"

#include <csignal>

namespace {
volatile std::sig_atomic_t g_endRequested = 0;
void OnTerminate(int) { g_endRequested = 1; }
}  // namespace

void RequestSaverEnd() { g_endRequested = 1; }
bool SaverEndRequested() { return g_endRequested != 0; }
void ClearSaverEndRequest() { g_endRequested = 0; }

void InstallSaverEndSignal() {
    struct sigaction action = {};
    action.sa_handler = OnTerminate;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}
