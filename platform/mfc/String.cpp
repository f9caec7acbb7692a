/*
 * Copies the table's text; a missing string and an empty one both return FALSE.
 */
#include "platform/mfc/String.h"

#include "platform/win32/user/Resources.h"

BOOL CString::LoadString(UINT id)
{
    const std::wstring* text = platform::Resources().string(id);
    m_text = text ? *text : std::wstring();
    return text && !text->empty();
}
