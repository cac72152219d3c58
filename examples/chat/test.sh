# Runs two copies of the example over loopback: one listens, one connects;
# each says one line and leaves once it heard the other. Both must end with
# 0 and have received the other's line.
set -eu
# A free port: the system picks one for a socket that is closed at once.
port=$(python3 -c "import socket; s = socket.socket(); s.bind(('127.0.0.1', 0)); print(s.getsockname()[1])")
# At 60 frames a second, 3600 frames are a minute: far more than a
# connection over loopback needs; the programs end long before.
common="--leave --frames 3600"

"$EXAMPLE_EXE" --listen "$port" --say "hello from the listener" $common \
  --state-out listener.json --screenshot listener.png > listener.log 2>&1 &
listener=$!

# Waits until the port is listening (/proc/net/tcp: state 0A), so that the
# connecting copy does not try before; a connection from here would be taken
# for the other side.
hex=$(printf '%04X' "$port")
for _ in $(seq 1 600); do
  grep -q ":$hex 00000000:0000 0A" /proc/net/tcp && break
  kill -0 "$listener" 2> /dev/null || break
  sleep 0.1
done

status=0
"$EXAMPLE_EXE" --connect 127.0.0.1 "$port" --say "hi, I connected" $common \
  --state-out connector.json --screenshot connector.png > connector.log 2>&1 || status=$?
wait "$listener" || { echo "the listener ended with $?"; cat listener.log; exit 1; }
[ "$status" = 0 ] || { echo "the connector ended with $status"; cat connector.log; exit 1; }

python3 "$EXAMPLE_STATE_CHECK" listener.json \
  '{"connected": 1, "sent": 1, "received": 1, "first_received": "hi, I connected"}'
python3 "$EXAMPLE_STATE_CHECK" connector.json \
  '{"connected": 1, "sent": 1, "received": 1, "first_received": "hello from the listener"}'

# The picture: the connecting copy's window at its end.
if [ "$EXAMPLE_UPDATE" = 1 ]; then
  cp connector.png "$EXAMPLE_PICTURE"
else
  "$EXAMPLE_COMPARE" connector.png "$EXAMPLE_PICTURE" connector-diff.png
fi
echo "chat: both sides heard each other"
