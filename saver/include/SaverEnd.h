// A request from outside the loop (the host's SIGTERM) to end the saver; safe to make from a signal handler.
#pragma once

void RequestSaverEnd();
bool SaverEndRequested();
// Forgets a request (tests).
void ClearSaverEndRequest();
// Installs the SIGTERM handler that requests the end.
void InstallSaverEndSignal();
