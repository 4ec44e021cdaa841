-- The web daemon finds "IP-FROM" anywhere in the header text and believes the
-- first one, so a request that carries that text itself (as a header name in any
-- letter case or inside a value) is refused; the rest get the connection's own
-- address as "IP-FROM".
local r = lighty.r
for name, value in pairs(r.req_header) do
  if string.find(string.upper(name), "IP-FROM", 1, true)
      or string.find(string.upper(value), "IP-FROM", 1, true) then
    return 400
  end
end
r.req_header["IP-FROM"] = r.req_attr["request.remote-addr"]
return 0
