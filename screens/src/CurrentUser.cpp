// Releasing the application's current user.
#include "AquariumApp.h"

void CAquariumApp::ReleaseCurrentUser() {
    if (m_pCurrentUser) {
        m_pCurrentUser->ClearUserRecord();
        m_pCurrentUser->ClearStorageLists();
        delete m_pCurrentUser;
    }
    // With the pointer nulled, a second release finds no user and does nothing.
    m_pCurrentUser = nullptr;
}
