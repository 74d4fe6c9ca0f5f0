-- The error handler of every protected call into scripts: the error reports show what it
-- returns (the debug library is not open to scripts, so no call stack is added).
function _TRACEBACK(message)
    if type(message) ~= "string" then
        message = "(error object is a " .. type(message) .. " value)"
    end
    return message
end
