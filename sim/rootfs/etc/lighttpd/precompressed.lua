-- A file installed compressed (NAME.gz beside or instead of NAME, as the
-- firmware installs the interface) is sent as it is, with "Content-Encoding:
-- gzip" and the type of NAME, to a client that takes gzip. Anything else is
-- served as usual.
local r = lighty.r
local path = r.req_attr["physical.path"]
if not path then return 0 end
if string.sub(path, -1) == "/" then path = path .. "index.html" end
local accept = r.req_header["Accept-Encoding"] or ""
if not string.find(string.lower(accept), "gzip", 1, true) then return 0 end
local stat = (lighty.c and lighty.c.stat) or lighty.stat
local st = stat(path .. ".gz")
if not st or not st.is_file then return 0 end
local types = {
  html = "text/html; charset=utf-8",
  js = "text/javascript; charset=utf-8",
  css = "text/css; charset=utf-8",
  svg = "image/svg+xml",
  json = "application/json",
}
local ext = string.match(path, "%.([%w]+)$")
r.req_attr["physical.path"] = path .. ".gz"
r.resp_header["Content-Type"] = types[ext or ""] or "application/octet-stream"
r.resp_header["Content-Encoding"] = "gzip"
r.resp_header["Vary"] = "Accept-Encoding"
return 0
