#include "platform/gui/gdiplus_session.h"

#include <mutex>

namespace {

std::mutex sessionLock;
int users = 0;
ULONG_PTR token = 0;

} // namespace

GdiplusUser::GdiplusUser() {
    std::lock_guard<std::mutex> guard(sessionLock);
    if (users == 0) {
        Gdiplus::GdiplusStartupInput input;
        if (Gdiplus::GdiplusStartup(&token, &input, nullptr) != Gdiplus::Ok) return;
    }
    users++;
    started = true;
}

GdiplusUser::~GdiplusUser() {
    if (!started) return;
    std::lock_guard<std::mutex> guard(sessionLock);
    if (--users == 0) Gdiplus::GdiplusShutdown(token);
}

int gdiplusUsers() {
    std::lock_guard<std::mutex> guard(sessionLock);
    return users;
}
