// PLACEHOLDER (replaced by the user data).
#include "AquariumApp.h"

TankRecord::TankRecord() {}
UserRecord::UserRecord() {}
bool UserRecord::SaveUser(bool) { return false; }
bool UserRecord::LoadUser(const WCHAR*) { return false; }
void UserRecord::ClearUserRecord() {}
void UserRecord::ClearStorageLists() {}
PurchaseRecord* UserRecord::FindPurchaseRecord(int32_t) { return nullptr; }
ObjectRecord* UserRecord::FindTankObjectByHandle(int32_t, int32_t) { return nullptr; }
void ClearTankRecord(TankRecord*) {}
void CAquariumApp::ReleaseCurrentUser() {
    delete m_pCurrentUser;
    m_pCurrentUser = nullptr;
}
