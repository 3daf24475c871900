#pragma once
// Automation (late-bound COM dispatch) of a local server program: the client side
// (CreateOleObject, GetActiveObject, property get and put by name) and the server side
// (RegisterActiveObject, for a program that serves an automation class).
//
// A class is registered as on Windows: HKCR\<ProgID>\CLSID names the class id, and
// HKCR\CLSID\<class id>\LocalServer32 the program that serves it. A running server
// announces itself in the running-object table of the prefix; property names may be
// dotted paths into sub-objects ("Preferences.SaveLogItemsFile").
#include <QJsonValue>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <stdexcept>

namespace win {

using HRESULT = long;
constexpr HRESULT S_OK = 0;
constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002L);
constexpr HRESULT DISP_E_EXCEPTION = static_cast<HRESULT>(0x80020009L);
constexpr HRESULT DISP_E_UNKNOWNNAME = static_cast<HRESULT>(0x80020006L);
constexpr HRESULT MK_E_UNAVAILABLE = static_cast<HRESULT>(0x800401E3L);
constexpr HRESULT CO_E_CLASSSTRING = static_cast<HRESULT>(0x800401F3L);
constexpr HRESULT REGDB_E_CLASSNOTREG = static_cast<HRESULT>(0x80040154L);
constexpr HRESULT CO_E_SERVER_EXEC_FAILURE = static_cast<HRESULT>(0x80080005L);
constexpr HRESULT RPC_E_DISCONNECTED = static_cast<HRESULT>(0x80010108L);

// A failed automation call; Message is the text a Delphi EOleException would carry.
class EOleError : public std::runtime_error {
public:
    EOleError(const QString& message, HRESULT code)
        : std::runtime_error(message.toStdString()), Message(message), Code(code)
    {
    }
    QString Message;
    HRESULT Code;
};

// An automation object of a running server. Every call throws EOleError on failure
// (the server is gone, an unknown name, an error of the server).
class TOleObject {
public:
    QVariant Get(const QString& name) const;
    void Set(const QString& name, const QVariant& value);
    QVariant Call(const QString& method, const QVariantList& args = {});
    // The process of the server.
    qint64 ProcessId() const { return m_pid; }

private:
    friend std::shared_ptr<TOleObject> makeOleObject(const QString& socket, qint64 pid);
    QJsonValue request(const QString& op, const QString& name, const QJsonValue& value) const;
    QString m_socket;
    qint64 m_pid = 0;
};
using OleObjectPtr = std::shared_ptr<TOleObject>;

// HKCR\<progId>\CLSID; "" when the class is not registered.
QString CLSIDFromProgID(const QString& progId);

// The running object of the class; null with *hr = MK_E_UNAVAILABLE when none runs,
// CO_E_CLASSSTRING when the class is not registered.
OleObjectPtr GetActiveObject(const QString& progId, HRESULT* hr = nullptr);

// The running object of the class, or a new one: the registered LocalServer32 program
// is started (known in process snapshots under its file name) and waited for up to
// waitMs. Throws EOleError when the class is not registered or the server does not
// come up.
OleObjectPtr CreateOleObject(const QString& progId, int waitMs = 15000);

// Server side. The handler answers one request: op "get", "set" or "call", the
// (dotted) name, the value of a "set" or the argument array of a "call"; it returns
// false with an error text for a failure.
using AutomationHandler = std::function<bool(const QString& op, const QString& name, const QJsonValue& in,
                                             QJsonValue& out, QString& error)>;
// Serves the class id from this process (GUI thread, running event loop) and enters it
// in the running-object table; false when that is not possible. The entry goes with the
// process (a stale entry is ignored and removed by the next look-up).
bool RegisterActiveObject(const QString& clsid, AutomationHandler handler);
void RevokeActiveObject(const QString& clsid);

} // namespace win
