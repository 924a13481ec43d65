#!/bin/bash
# A sweep through a real one-node Slurm cluster that this script starts and stops
# itself: its own munge key and munged, its own slurm.conf (no cgroups: Linux process
# tracking, no task plugin), slurmctld and slurmd on free ports, state and spool in a
# scratch folder. The 6-task sweep of the Slurm engine must give the local engine's
# results.tsv row for row (wall-clock column aside), and a resubmission must run only
# what is missing. A cluster that cannot start is a failure, told in one line.
#
# usage: slurm_sweep_test.sh PATH/TO/piriform-sweep
set -u

sweep=$1
scratch=$(mktemp -d "${TMPDIR:-/tmp}/piriform-slurm.XXXXXX")
chmod 755 "$scratch"  # munged wants its socket's folder searchable by all
pids=()

fail() {
    echo "FAIL: $*" >&2
    for log in slurmctld.log slurmd.log munged.log; do
        [ -s "$scratch/$log" ] && { echo "--- last lines of $log:" >&2; tail -n 8 "$scratch/$log" >&2; }
    done
    exit 1
}

stop_cluster() {
    # Only what this script started, newest first.
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null; done
    for pid in "${pids[@]}"; do
        for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
        kill -9 "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    done
    rm -rf "$scratch"
}
trap stop_cluster EXIT

[ "$(id -u)" -eq 0 ] || fail "the Slurm test starts slurmd and needs root"
for prog in munged slurmctld slurmd sbatch squeue sinfo; do
    command -v "$prog" >/dev/null || fail "$prog is not installed (scripts/setup-deps.sh installs it)"
done

free_port() {
    local p
    for _ in $(seq 100); do
        p=$((20000 + RANDOM % 30000))
        (exec 3<>"/dev/tcp/127.0.0.1/$p") 2>/dev/null || { echo "$p"; return; }
    done
    echo 26817
}

host=$(hostname -s)
ctld_port=$(free_port)
slurmd_port=$(free_port)
[ "$slurmd_port" != "$ctld_port" ] || slurmd_port=$((ctld_port + 1))
mkdir -p "$scratch/state" "$scratch/spool"

dd if=/dev/urandom of="$scratch/munge.key" bs=1024 count=1 2>/dev/null
chmod 400 "$scratch/munge.key"
munged -F --force --key-file="$scratch/munge.key" --socket="$scratch/munge.sock" \
    --pid-file="$scratch/munged.pid" --log-file="$scratch/munged.log" \
    --seed-file="$scratch/munged.seed" 2>>"$scratch/munged.log" &
pids+=($!)
for _ in $(seq 50); do [ -S "$scratch/munge.sock" ] && break; sleep 0.1; done
[ -S "$scratch/munge.sock" ] || fail "munged did not start: $(tail -n 1 "$scratch/munged.log")"

cpus=$(nproc)
[ "$cpus" -gt 4 ] && cpus=4
cat >"$scratch/slurm.conf" <<CONF
ClusterName=piriform-test
SlurmctldHost=$host(127.0.0.1)
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
AuthInfo=socket=$scratch/munge.sock
CredType=cred/munge
SlurmctldPort=$ctld_port
SlurmdPort=$slurmd_port
StateSaveLocation=$scratch/state
SlurmdSpoolDir=$scratch/spool
SlurmctldPidFile=$scratch/slurmctld.pid
SlurmdPidFile=$scratch/slurmd.pid
SlurmctldLogFile=$scratch/slurmctld.log
SlurmdLogFile=$scratch/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
SelectType=select/cons_tres
SelectTypeParameters=CR_Core
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
JobCompType=jobcomp/none
MpiDefault=none
SwitchType=switch/none
ReturnToService=2
NodeName=$host NodeAddr=127.0.0.1 CPUs=$cpus RealMemory=1000 State=UNKNOWN
PartitionName=sweeps Nodes=$host Default=YES MaxTime=INFINITE State=UP
CONF
export SLURM_CONF=$scratch/slurm.conf

slurmctld -D -i >>"$scratch/slurmctld.log" 2>&1 &
pids+=($!)
slurmd -D -N "$host" >>"$scratch/slurmd.log" 2>&1 &
pids+=($!)
state=""
for _ in $(seq 60); do
    state=$(sinfo -h -n "$host" -o %t 2>/dev/null)
    [ "$state" = idle ] && break
    sleep 0.5
done
[ "$state" = idle ] ||
    fail "the cluster did not start (node state '${state:-none}'): $(grep -h -m1 -i 'error\|fatal' "$scratch/slurmctld.log" "$scratch/slurmd.log" | head -n 1)"

grid=(--param gM2P=10,30 --seeds 1-3 --duration 0.15 --trials 2)
timeout 240 "$sweep" "${grid[@]}" --engine slurm --partition sweeps --time 5 \
    --tasks-per-job 2 --wait --out "$scratch/on-slurm" 2>"$scratch/slurm.err" ||
    fail "the Slurm engine ended with status $?: $(tail -n 1 "$scratch/slurm.err")"
grep -q -- '--array=0-2$' "$scratch/on-slurm/sweep.sbatch" || fail "6 tasks at 2 per job are not array 0-2"
timeout 120 "$sweep" "${grid[@]}" --jobs 3 --out "$scratch/local" 2>"$scratch/local.err" ||
    fail "the local engine ended with status $?: $(tail -n 1 "$scratch/local.err")"

without_wall() {  # results.tsv without its wall-clock column
    awk -F'\t' 'NR == 1 { for (i = 1; i <= NF; i++) if ($i == "wall_s") w = i }
                { line = ""; for (i = 1; i <= NF; i++) if (i != w) line = line (line == "" ? "" : "\t") $i; print line }' "$1"
}
rows=$(without_wall "$scratch/on-slurm/results.tsv" | wc -l)
[ "$rows" -eq 13 ] || fail "the Slurm sweep's results.tsv has $rows lines, not a header and 12 rows"
diff <(without_wall "$scratch/local/results.tsv") <(without_wall "$scratch/on-slurm/results.tsv") >"$scratch/diff" ||
    fail "the Slurm and local results differ: $(head -n 3 "$scratch/diff" | tr '\n' ' ')"

# A lost task: --gather tells it, and a second submission runs only its array element.
rm -rf "$scratch/on-slurm/tasks/3"
"$sweep" --gather "$scratch/on-slurm" 2>"$scratch/gather.err" && fail "--gather missed a lost task"
grep -q "1 missing: 3" "$scratch/gather.err" || fail "--gather did not name task 3: $(tail -n 1 "$scratch/gather.err")"
timeout 120 "$sweep" "${grid[@]}" --engine slurm --partition sweeps --tasks-per-job 2 --wait \
    --out "$scratch/on-slurm" 2>"$scratch/slurm2.err" ||
    fail "the resubmission ended with status $?: $(tail -n 1 "$scratch/slurm2.err")"
grep -q -- '--array=1$' "$scratch/on-slurm/sweep.sbatch" || fail "the resubmission ran more than the element of task 3"
grep -q "task 2 is done already" "$scratch"/on-slurm/slurm/*_1.out || fail "task 2 was run again"
diff <(without_wall "$scratch/local/results.tsv") <(without_wall "$scratch/on-slurm/results.tsv") >/dev/null ||
    fail "the resumed Slurm results differ from the local ones"

# Hostile values. Refused ones end with status 2 before anything is written or submitted;
# the ones a folder may hold go through the real sbatch and run no command, add no
# option and expand no filename pattern. Commands that ran would leave owned* files in
# the job's working folder (the one sbatch was called from) or in $scratch.
cd "$scratch" || fail "cannot enter $scratch"
jobs_before=$(squeue -h -o %i | wc -l)
refused=0
refuse() {
    timeout 30 "$sweep" --seeds 1 --duration 0.05 --engine slurm "$@" --out "$scratch/refused" \
        2>"$scratch/refused.err"
    local status=$?
    [ "$status" -eq 2 ] || fail "hostile $*: status $status, not 2: $(head -n 1 "$scratch/refused.err")"
    [ ! -e "$scratch/refused" ] || fail "hostile $*: the folder was made"
    refused=$((refused + 1))
}
refuse --partition $'sweeps\ntouch owned1'
refuse --partition 'sweeps" --output=/tmp/x'
refuse --time $'5\ntouch owned2'
refuse --account 'a;touch owned3'
refuse --qos '$(touch owned4)'
refuse --mem '1G --output=/tmp/x'
refuse --sbatch-arg=$'--comment=a\ntouch owned5'
refuse --sbatch-arg=--output=/tmp/x
refuse --sbatch-arg='--wrap=touch owned6'
refuse --sbatch-arg='--comment="a" --output=/tmp/x'
[ "$(squeue -h -o %i | wc -l)" -eq "$jobs_before" ] || fail "a refused sweep submitted a job"

odd="$scratch/it's 100% \$(touch owned7) \`touch owned8\` ;touch owned9 #x &y"
comment="two words #SBATCH --output=$scratch/redirected"
timeout 240 "$sweep" --seeds 1-2 --duration 0.05 --engine slurm --partition sweeps --time 0:05:00 \
    --sbatch-arg="--comment=$comment" --sbatch-arg=--job-name=odd\&name --wait --out "$odd" \
    2>"$scratch/odd.err" || fail "the sweep in an odd folder ended with status $?: $(tail -n 1 "$scratch/odd.err")"
[ "$(wc -l <"$odd/results.tsv")" -eq 3 ] || fail "the odd folder's results.tsv is not a header and 2 rows"
outputs=$(find "$odd/slurm" -name '*_0.out' | wc -l)
[ "$outputs" -eq 1 ] || fail "the job output is not in the odd folder's slurm/ (a % was expanded?)"
found=$(find "$scratch" / -maxdepth 1 -name 'owned*' 2>/dev/null | head -n 1)
[ -z "$found" ] || fail "a hostile value ran a command: $found exists"
[ ! -e "$scratch/redirected" ] || fail "a hostile value added an sbatch option (--output)"
job=$(grep -o 'submitted job [0-9]*' "$scratch/odd.err" | grep -o '[0-9]*$')
shown=$(scontrol show job "$job" 2>/dev/null | grep -o 'Comment=.*' | head -n 1 | sed 's/ *$//')
[ "$shown" = "Comment=$comment" ] || fail "the comment reached sbatch as '$shown'"
name=$(scontrol show job "$job" 2>/dev/null | grep -o 'JobName=[^ ]*' | head -n 1)
[ "$name" = "JobName=odd&name" ] || fail "the job name reached sbatch as '$name'"
echo "PASS: 6 tasks through Slurm equal the local engine's, and a resubmission runs only what is missing"
echo "PASS: $refused hostile values refused before anything was written; an odd folder and comment ran no command, added no option"
