-- wrk's requests for scripts/measure-board: every one a post of a new
-- recording (the file named after --, a comment line making each one
-- another), so that every post is replayed and stored; any answer but 201
-- is counted and reported.
local threads = {}
local counter = 1

function setup(thread)
  thread:set("id", counter)
  counter = counter + 1
  table.insert(threads, thread)
end

function init(args)
  local f = assert(io.open(args[1], "rb"))
  recording = f:read("*a")
  f:close()
  n = 0
  refused = 0
end

function request()
  n = n + 1
  local body = "# load " .. id .. " " .. n .. "\n" .. recording
  return wrk.format("POST", "/api/days/9855/entries?name=Load", {["Content-Type"] = "text/plain"}, body)
end

function response(status)
  if status ~= 201 then refused = refused + 1 end
end

function done(summary, latency, requests)
  local refusedAll = 0
  for _, t in ipairs(threads) do refusedAll = refusedAll + t:get("refused") end
  io.write(string.format("posts %d in %.2f s: %.0f posts/s, p50 %.2f ms, p99 %.2f ms, not 201: %d, socket errors: %d\n",
    summary.requests, summary.duration / 1e6, summary.requests / (summary.duration / 1e6),
    latency:percentile(50) / 1000, latency:percentile(99) / 1000, refusedAll,
    summary.errors.connect + summary.errors.read + summary.errors.write + summary.errors.timeout))
end
