#include "platform/mfc/Exceptions.h"

#include "platform/mfc/WinApp.h"

#include <algorithm>
#include <vector>

int CException::ReportError(UINT type) const
{
    CString message;
    if (!GetErrorMessage(message) || message.IsEmpty())
        message = L"Internal application error.";
    return AfxMessageBox(message, type);
}

bool COleException::GetErrorMessage(CString& message) const
{
    message = AfxSystemMessage(m_sc);
    return !message.IsEmpty();
}

bool COleDispatchException::GetErrorMessage(CString& message) const
{
    // The control's own description, else the system's text for its code.
    if (!m_strDescription.IsEmpty()) {
        message = m_strDescription;
        return true;
    }
    message = AfxSystemMessage(m_scError);
    return !message.IsEmpty();
}

CString AfxSystemMessage(SCODE sc)
{
    // The system's texts for the codes that a dispatch call can end with.
    switch (sc) {
    case E_NOTIMPL:
        return L"Not implemented.";
    case E_NOINTERFACE:
        return L"No such interface supported.";
    case E_POINTER:
        return L"Invalid pointer.";
    case E_FAIL:
        return L"Unspecified error.";
    case E_UNEXPECTED:
        return L"Catastrophic failure.";
    case E_OUTOFMEMORY:
        return L"Not enough memory resources are available to complete this operation.";
    case E_INVALIDARG:
        return L"The parameter is incorrect.";
    case REGDB_E_CLASSNOTREG:
        return L"Class not registered.";
    case DISP_E_UNKNOWNINTERFACE:
        return L"Unknown interface.";
    case DISP_E_MEMBERNOTFOUND:
        return L"Member not found.";
    case DISP_E_PARAMNOTFOUND:
        return L"Parameter not found.";
    case DISP_E_TYPEMISMATCH:
        return L"Type mismatch.";
    case DISP_E_UNKNOWNNAME:
        return L"Unknown name.";
    case DISP_E_EXCEPTION:
        return L"Exception occurred.";
    case DISP_E_OVERFLOW:
        return L"Out of present range.";
    case DISP_E_BADPARAMCOUNT:
        return L"Invalid number of parameters.";
    default:
        return CString();
    }
}

namespace {

// Where a failure came from: the window, the message and, for a timer, its id. A control that fails
// on every tick fails from the same source each time.
struct FailureSource {
    HWND hwnd;
    UINT message;
    WPARAM timerId;
    bool operator==(const FailureSource&) const = default;
};

} // namespace

LRESULT AfxProcessWndProcException(const CException& e, const MSG* msg)
{
    static std::vector<FailureSource> open;
    const FailureSource source { msg ? msg->hwnd : nullptr, msg ? msg->message : 0,
                                 msg && msg->message == WM_TIMER ? msg->wParam : 0 };
    if (std::find(open.begin(), open.end(), source) != open.end())
        return 0;
    open.push_back(source);
    e.ReportError(MB_ICONSTOP);
    open.erase(std::find(open.begin(), open.end(), source));
    return 0;
}
