// node check.mjs TRACE NAME... [--screenshot PNG]
// Serves speedscope's page and TRACE on a loopback port, opens them in headless Chromium (found
// on PATH, or CHROMIUM), and fails unless speedscope imports the trace and lists every NAME.
// With --screenshot, the time-ordered view of the trace is saved as PNG.
import { createServer } from "node:http";
import { readFile } from "node:fs/promises";
import { mkdtempSync, rmSync, existsSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, extname, normalize, dirname } from "node:path";
import { fileURLToPath } from "node:url";
import { execFileSync } from "node:child_process";
import { chromium } from "playwright-core";

const here = dirname(fileURLToPath(import.meta.url));
const args = process.argv.slice(2);
let screenshot = null;
const shot = args.indexOf("--screenshot");
if (shot >= 0) {
  screenshot = args[shot + 1];
  args.splice(shot, 2);
}
const [trace, ...names] = args;
if (!trace || names.length === 0) {
  console.error("usage: node check.mjs TRACE NAME... [--screenshot PNG]");
  process.exit(2);
}
const modules = process.env.VORN_VIEWER_MODULES ?? join(here, "node_modules");
const site = join(modules, "speedscope", "dist", "release");

function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ["chromium", "chromium-browser", "google-chrome"]) {
    try {
      return execFileSync("which", [name], { encoding: "utf8" }).trim();
    } catch {}
  }
  throw new Error("no chromium on PATH (set CHROMIUM)");
}

const types = {
  ".html": "text/html", ".js": "text/javascript", ".css": "text/css", ".json": "application/json",
  ".wasm": "application/wasm", ".png": "image/png", ".woff2": "font/woff2", ".ico": "image/x-icon",
};

// The page's files and the trace, and nothing else, on 127.0.0.1 only.
const server = createServer(async (request, response) => {
  const path = decodeURIComponent(new URL(request.url, "http://127.0.0.1").pathname);
  const file = path === "/trace.json" ? trace : join(site, normalize(path === "/" ? "/index.html" : path));
  if (file !== trace && !file.startsWith(site)) return response.writeHead(403).end();
  try {
    const body = await readFile(file);
    response.writeHead(200, { "content-type": types[extname(file)] ?? "application/octet-stream" });
    response.end(body);
  } catch {
    response.writeHead(404).end();
  }
});
await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
const port = server.address().port;

const profile = mkdtempSync(join(tmpdir(), "vorn-viewer-"));
const flags = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
  "--disable-background-networking", "--disable-component-update", "--disable-sync"];
if (process.getuid?.() === 0) flags.push("--no-sandbox"); // Chromium refuses to run as root otherwise
let failed = null;
const context = await chromium.launchPersistentContext(profile, {
  executablePath: findChromium(), args: flags, headless: true, viewport: { width: 1000, height: 220 },
});
try {
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (error) => errors.push(String(error)));
  const url = `http://127.0.0.1:${port}/index.html#profileURL=` +
    encodeURIComponent(`http://127.0.0.1:${port}/trace.json`) + "&title=vorn-demo";
  await page.goto(url);
  // The sandwich view lists every frame's name as text of the page.
  await page.waitForFunction(() => document.body.innerText.includes("Sandwich"), null, { timeout: 20000 });
  if (screenshot) {
    await page.waitForTimeout(300);
    await page.screenshot({ path: screenshot });
  }
  await page.keyboard.press("3"); // the sandwich view
  await page.waitForTimeout(300);
  const text = await page.evaluate(() => document.body.innerText);
  const missing = names.filter((name) => !text.includes(name));
  if (missing.length > 0) failed = `speedscope does not show ${missing.join(", ")}:\n${text}`;
  if (errors.length > 0) failed = `the page failed: ${errors.join("\n")}`;
} catch (error) {
  failed = String(error);
} finally {
  await context.close();
  server.close();
  rmSync(profile, { recursive: true, force: true });
}
if (failed) {
  console.error(`FAILED: ${failed}`);
  process.exit(1);
}
console.log(`speedscope shows ${names.join(", ")}`);
