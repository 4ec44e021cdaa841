// Lighthouse on every page of the web interface, at phone and desktop settings, in
// Debian's Chromium; prints one table row of the four scores per page and size.
//   node audit.mjs BASE_URL page...
import lighthouse from "lighthouse";
import desktopConfig from "lighthouse/core/config/desktop-config.js";
import * as chromeLauncher from "chrome-launcher";

const [base, ...pages] = process.argv.slice(2);
const CATEGORIES = ["performance", "accessibility", "best-practices", "seo"];
const chrome = await chromeLauncher.launch({
  chromePath: process.env.CHROMIUM || "/usr/bin/chromium",
  chromeFlags: ["--headless", "--no-sandbox", "--disable-gpu", "--disable-quic",
    "--no-first-run", "--disable-background-networking", "--disable-component-update",
    "--disable-sync", "--disable-extensions", "--disable-default-apps", "--mute-audio"],
});
const rows = [];
let failed = 0;
try {
  for (const page of pages) {
    for (const [size, config] of [["phone", undefined], ["desktop", desktopConfig]]) {
      const result = await lighthouse(base + "#" + page,
        { port: chrome.port, logLevel: "error", output: "json", onlyCategories: CATEGORIES },
        config);
      const lhr = result.lhr;
      const scores = CATEGORIES.map((c) => Math.round((lhr.categories[c].score ?? 0) * 100));
      rows.push([page, size, ...scores]);
      // Below target: name the audits that cost points.
      const low = Object.values(lhr.audits).filter((a) => a.score !== null && a.score < 1 &&
        a.scoreDisplayMode !== "informative" && a.scoreDisplayMode !== "manual" &&
        a.scoreDisplayMode !== "notApplicable" &&
        !["metric", "numeric"].includes(a.scoreDisplayMode));
      if (scores[0] < 95 || scores[1] < 100 || scores[2] < 100) {
        failed++;
        console.error(`${page} ${size}: ` + low.map((a) => a.id).join(", "));
      }
      process.stderr.write(".");
    }
  }
} finally {
  await chrome.kill();
}
process.stderr.write("\n");
const head = ["page", "size", "performance", "accessibility", "best practices", "SEO"];
console.log("| " + head.join(" | ") + " |");
console.log("|" + head.map(() => "---").join("|") + "|");
for (const r of rows) console.log("| " + r.join(" | ") + " |");
process.exitCode = failed ? 1 : 0;
