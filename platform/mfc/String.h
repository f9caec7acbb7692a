#pragma once

// CString: the framework's wide string, kept to what the program uses.

#include "platform/win32/Types.h"

#include <string>

class CString {
public:
    CString() = default;
    CString(LPCWSTR text) : m_text(text ? text : L"") { }
    CString(std::wstring text) : m_text(std::move(text)) { }

    bool IsEmpty() const { return m_text.empty(); }
    int GetLength() const { return static_cast<int>(m_text.size()); }
    void Empty() { m_text.clear(); }
    operator LPCWSTR() const { return m_text.c_str(); }

    CString& operator=(LPCWSTR text)
    {
        m_text = text ? text : L"";
        return *this;
    }
    CString& operator+=(const CString& other)
    {
        m_text += other.m_text;
        return *this;
    }
    friend CString operator+(const CString& a, const CString& b) { return CString(a.m_text + b.m_text); }
    friend bool operator==(const CString& a, const CString& b) { return a.m_text == b.m_text; }

    // Loads string `id` from the application's string table; FALSE (and empty) when there is none.
    BOOL LoadString(UINT id);

private:
    std::wstring m_text;
};
