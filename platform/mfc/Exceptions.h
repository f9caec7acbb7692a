#pragma once

// The framework's exceptions that a failed dispatch call raises, and their report.

#include "platform/mfc/String.h"
#include "platform/win32/Types.h"

class CException {
public:
    virtual ~CException() = default;
    // The text that the report shows; false when there is none of its own.
    virtual bool GetErrorMessage(CString& message) const = 0;
    // Shows the report in a message box with the given icon; returns the box's result.
    int ReportError(UINT type = MB_OK) const;
};

// A failure code of an OLE call.
class COleException : public CException {
public:
    explicit COleException(SCODE sc) : m_sc(sc) { }
    bool GetErrorMessage(CString& message) const override;

    SCODE m_sc;
};

// An exception that the control itself reported during a dispatch call.
class COleDispatchException : public CException {
public:
    COleDispatchException(CString description, WORD code, SCODE sc)
        : m_strDescription(std::move(description)), m_wCode(code), m_scError(sc) { }
    bool GetErrorMessage(CString& message) const override;

    CString m_strDescription;
    WORD m_wCode;
    SCODE m_scError;
};

// The system's text for an HRESULT, or an empty string where it has none.
CString AfxSystemMessage(SCODE sc);

// The framework's handling of an exception that escaped a window's message handler: a report in a
// message box with the stop icon. While a report is open, a further failure of the same source (the
// same window, message and timer) is dropped, so that a control failing on every timer tick cannot
// stack up reports; failures from anywhere else are reported as usual.
LRESULT AfxProcessWndProcException(const CException& e, const MSG* msg);
