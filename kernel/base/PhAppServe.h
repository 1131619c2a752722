#pragma once
// The kernel's application-service object: the one place where the program leaves its
// application object at start and clears it at exit. The kernel itself never reads it.

#include "framework/core/Object.h"

class CWinApp;

class CPhAppServe : public CObject {
    DECLARE_DYNAMIC(CPhAppServe)
public:
    CPhAppServe() = default;

    CWinApp* m_pApp = nullptr;
};

// The current application-service object (null before the kernel's start and after its end).
CPhAppServe* PhGetAppServe();
// Makes another object current and gives the previous one; ownership does not move.
CPhAppServe* PhSetAppServe(CPhAppServe* pAppServe);
