#pragma once

#include <QString>
#include <QtTest>

#include <functional>

// The device's side of the link for tests that talk to a peer on the
// device's own addresses (192.168.7.2, 192.168.8.2).
//
// scripts/test runs the tests through scripts/lib.sh in_device_net: in a
// private network namespace (the desktop's, 192.168.7.1 and 192.168.8.1)
// joined by a veth pair to a child namespace (the device's) and nothing
// else. ZERAK_DEVICE_NETNS names the child (/proc/<pid>/ns/net).
//
// A socket stays in the namespace its thread was in when the socket was
// made, and Qt makes it at bind() or listen(). So a CDevicePeer constructed
// inside RunInDeviceNamespace listens on the device addresses, while the
// test's own sockets, made outside, are the desktop's.

// True when ZERAK_DEVICE_NETNS names a network namespace other than this
// thread's and the thread can enter it; otherwise false with the reason.
bool DeviceNamespaceAvailable(QString *why = nullptr);

// True when a missing device namespace is a failure rather than a reason to
// skip: scripts/run-tests sets ZERAK_REQUIRE_DEVICE_NETNS=1.
bool DeviceNamespaceRequired();

// Runs fn with the calling thread in the device namespace, then puts the
// thread back into its own namespace; the namespace files it opened are
// closed. False, and fn not run, when the thread could not enter. A thread
// that cannot get back aborts the process: nothing may go on in the wrong
// namespace.
bool RunInDeviceNamespace(const std::function<void()> &fn, QString *why = nullptr);

// Skips the test (the whole case in initTestCase) without a device
// namespace, or fails it when scripts/test demands one.
#define ZERAK_NEED_DEVICE_NAMESPACE()                                                              \
    do {                                                                                           \
        QString zerakWhy_;                                                                         \
        if (!DeviceNamespaceAvailable(&zerakWhy_)) {                                               \
            if (DeviceNamespaceRequired())                                                         \
                QFAIL(qPrintable(zerakWhy_));                                                      \
            QSKIP(                                                                                 \
                qPrintable(zerakWhy_                                                               \
                           + QStringLiteral("; the device namespace comes with scripts/test (or "  \
                                            "scripts/lib.sh in_device_net)")));                    \
        }                                                                                          \
    } while (false)
