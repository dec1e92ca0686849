// A loopback HTTPS server for the updater's host tests:
//   node feed_server.mjs KEY CERT ROOT
// prints its port on the first line of its output, then serves
//   /files/NAME      the file ROOT/NAME (404 when there is none)
//   /status/CODE     an empty answer with that status
//   /redirect-http   a redirect to the same server in plain http
//   /hang            headers never sent
//   /slow            headers and 16 bytes, then nothing
//   /big             70 KiB
import { readFileSync } from "node:fs";
import { createServer } from "node:https";
import { join } from "node:path";

const [key, cert, root] = process.argv.slice(2);
const server = createServer({ key: readFileSync(key), cert: readFileSync(cert) }, (req, res) => {
  const url = req.url ?? "/";
  if (url.startsWith("/files/")) {
    try {
      const body = readFileSync(join(root, url.slice(7).replace(/[/\\]/g, "")));
      res.writeHead(200, { "content-length": body.length });
      res.end(body);
    } catch {
      res.writeHead(404);
      res.end();
    }
  } else if (url.startsWith("/status/")) {
    res.writeHead(Number(url.slice(8)));
    res.end();
  } else if (url === "/redirect-http") {
    res.writeHead(302, { location: `http://127.0.0.1:${server.address().port}/files/manifest.json` });
    res.end();
  } else if (url === "/hang") {
    // Nothing: the client's timeout ends it.
  } else if (url === "/slow") {
    res.writeHead(200, { "content-length": 1 << 20 });
    res.write(Buffer.alloc(16, 1));
  } else if (url === "/big") {
    res.writeHead(200);
    res.end(Buffer.alloc(70 * 1024, 0x20));
  } else {
    res.writeHead(404);
    res.end();
  }
});
server.listen(0, "127.0.0.1", () => console.log(server.address().port));
