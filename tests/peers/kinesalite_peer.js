'use strict'
// Runs kinesalite (a local Kinesis stand-in) on 127.0.0.1 for the C++ tests and benchmarks.
//
//   node kinesalite_peer.js [--port N] [--stream NAME[:SHARDS]]... [--max-seconds S]
//
// Port 0 (the default) picks a free port. Each --stream is created (two shards unless given) and
// waited for until ACTIVE; then "READY <port>" is printed on stdout. The process exits when its
// standard input closes (its parent went away) or after --max-seconds (default 900), whichever
// comes first, so it never outlives the run that started it.

const http = require('http')
const kinesalite = require('kinesalite')

function parseArgs(argv) {
  const options = {port: 0, streams: [], maxSeconds: 900}
  for (let i = 0; i < argv.length; i++) {
    const arg = argv[i]
    const value = argv[i + 1]
    if (arg === '--port') { options.port = Number(value); i++ }
    else if (arg === '--max-seconds') { options.maxSeconds = Number(value); i++ }
    else if (arg === '--stream') {
      const [name, shards] = String(value).split(':')
      options.streams.push({name, shards: shards ? Number(shards) : 2})
      i++
    } else {
      throw new Error('unknown argument ' + arg)
    }
  }
  if (options.streams.length === 0) options.streams.push({name: 'guardline-test', shards: 2})
  return options
}

function call(port, operation, body) {
  // kinesalite checks that these parts exist but never verifies the signature.
  const payload = JSON.stringify(body)
  const headers = {
    'Content-Type': 'application/x-amz-json-1.1',
    'Content-Length': Buffer.byteLength(payload),
    'X-Amz-Target': 'Kinesis_20131202.' + operation,
    'X-Amz-Date': '20150830T123600Z',
    'Authorization': 'AWS4-HMAC-SHA256 Credential=peer/20150830/us-east-1/kinesis/aws4_request, ' +
      'SignedHeaders=host;x-amz-date, Signature=peer',
  }
  return new Promise((resolve, reject) => {
    const request = http.request({host: '127.0.0.1', port, method: 'POST', path: '/', headers}, response => {
      let text = ''
      response.setEncoding('utf8')
      response.on('data', chunk => { text += chunk })
      response.on('end', () => {
        const data = text ? JSON.parse(text) : {}
        if (response.statusCode !== 200) reject(new Error(operation + ' failed: ' + text))
        else resolve(data)
      })
    })
    request.on('error', reject)
    request.end(payload)
  })
}

async function createStreams(port, streams) {
  for (const stream of streams) {
    await call(port, 'CreateStream', {StreamName: stream.name, ShardCount: stream.shards})
  }
  for (const stream of streams) {
    for (let attempt = 0; ; attempt++) {
      const answer = await call(port, 'DescribeStream', {StreamName: stream.name})
      if (answer.StreamDescription.StreamStatus === 'ACTIVE') break
      if (attempt > 200) throw new Error('stream ' + stream.name + ' never became ACTIVE')
      await new Promise(resolve => setTimeout(resolve, 10))
    }
  }
}

function main() {
  const options = parseArgs(process.argv.slice(2))
  const server = kinesalite({createStreamMs: 0, deleteStreamMs: 0, updateStreamMs: 0, shardLimit: 100})
  const exit = code => { try { server.close(() => {}) } catch (e) { /* already closed */ } process.exit(code) }

  process.stdin.on('end', () => exit(0))
  process.stdin.on('close', () => exit(0))
  process.stdin.on('error', () => exit(0))
  process.stdin.resume()
  setTimeout(() => exit(0), options.maxSeconds * 1000)

  server.on('error', error => { process.stderr.write('kinesalite_peer: ' + error.message + '\n'); exit(1) })
  server.listen(options.port, '127.0.0.1', () => {
    const port = server.address().port
    createStreams(port, options.streams)
      .then(() => process.stdout.write('READY ' + port + '\n'))
      .catch(error => { process.stderr.write('kinesalite_peer: ' + error.message + '\n'); exit(1) })
  })
}

main()
