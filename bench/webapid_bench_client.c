/* Load generator for keep-alive-less clients: each request on a new connection,
 * read until the server closes, then the next connection. Unlike wrk it never
 * tries to reuse a connection the server announced as "Keep-Alive" but closes,
 * so a server that closes after every reply is measured without reconnect errors.
 *
 *   webapid_bench_client HOST PORT PATH THREADS SECONDS
 *
 * Prints "requests N errors E seconds S rate R p50_us A p99_us B": the rate of
 * complete replies and the median and 99th percentile of the time from connect
 * to the server's close (the first kSamplesPerThread requests of each thread). */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <pthread.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

static struct sockaddr_in addr;
static char request[1024];
static size_t request_len;
static atomic_long done_count, error_count;
static atomic_int stop;

enum { kSamplesPerThread = 20000 };
struct samples {
    long count;
    long us[kSamplesPerThread];
};

static long elapsed_us(const struct timespec *a, const struct timespec *b)
{
    return (long)(b->tv_sec - a->tv_sec) * 1000000L + (b->tv_nsec - a->tv_nsec) / 1000L;
}

static int by_value(const void *a, const void *b)
{
    long x = *(const long *)a, y = *(const long *)b;
    return (x > y) - (x < y);
}

static int one_request(void)
{
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return -1;
    if (connect(fd, (struct sockaddr *)&addr, sizeof addr) < 0 ||
        write(fd, request, request_len) != (ssize_t)request_len) {
        close(fd);
        return -1;
    }
    char buf[4096];
    ssize_t n, total = 0;
    while ((n = read(fd, buf, sizeof buf)) > 0)
        total += n;
    close(fd);
    return (n == 0 && total > 12 && memcmp(buf, "HTTP/1.", 7) == 0) ? 0 : -1;
}

static void *worker(void *arg)
{
    struct samples *mine = arg;
    while (!atomic_load(&stop)) {
        struct timespec t0, t1;
        clock_gettime(CLOCK_MONOTONIC, &t0);
        if (one_request() == 0) {
            clock_gettime(CLOCK_MONOTONIC, &t1);
            if (mine->count < kSamplesPerThread) mine->us[mine->count++] = elapsed_us(&t0, &t1);
            atomic_fetch_add(&done_count, 1);
        } else {
            atomic_fetch_add(&error_count, 1);
        }
    }
    return NULL;
}

int main(int argc, char **argv)
{
    if (argc != 6) {
        fprintf(stderr, "usage: %s HOST PORT PATH THREADS SECONDS\n", argv[0]);
        return 2;
    }
    addr.sin_family = AF_INET;
    addr.sin_port = htons((unsigned short)atoi(argv[2]));
    if (inet_pton(AF_INET, argv[1], &addr.sin_addr) != 1) return 2;
    request_len = (size_t)snprintf(request, sizeof request,
                                   "GET %s HTTP/1.0\r\nHost: %s\r\nConnection: close\r\n\r\n",
                                   argv[3], argv[1]);
    int threads = atoi(argv[4]);
    double seconds = atof(argv[5]);
    pthread_t tid[256];
    if (threads < 1 || threads > 256) return 2;
    struct samples *per_thread = calloc((size_t)threads, sizeof *per_thread);
    if (!per_thread) return 1;
    struct timespec t0, t1;
    clock_gettime(CLOCK_MONOTONIC, &t0);
    for (int i = 0; i < threads; ++i)
        pthread_create(&tid[i], NULL, worker, &per_thread[i]);
    struct timespec nap = {(time_t)seconds, (long)((seconds - (time_t)seconds) * 1e9)};
    nanosleep(&nap, NULL);
    atomic_store(&stop, 1);
    for (int i = 0; i < threads; ++i)
        pthread_join(tid[i], NULL);
    clock_gettime(CLOCK_MONOTONIC, &t1);
    double s = (double)(t1.tv_sec - t0.tv_sec) + (double)(t1.tv_nsec - t0.tv_nsec) / 1e9;
    long n = atomic_load(&done_count);
    long sampled = 0;
    for (int i = 0; i < threads; ++i)
        sampled += per_thread[i].count;
    long *all = malloc((size_t)(sampled > 0 ? sampled : 1) * sizeof *all);
    if (!all) return 1;
    long k = 0;
    for (int i = 0; i < threads; ++i)
        for (long j = 0; j < per_thread[i].count; ++j)
            all[k++] = per_thread[i].us[j];
    qsort(all, (size_t)sampled, sizeof *all, by_value);
    long p50 = sampled ? all[sampled / 2] : 0;
    long p99 =
        sampled ? all[(sampled * 99) / 100 < sampled ? (sampled * 99) / 100 : sampled - 1] : 0;
    printf("requests %ld errors %ld seconds %.2f rate %.0f p50_us %ld p99_us %ld\n", n,
           atomic_load(&error_count), s, (double)n / s, p50, p99);
    free(all);
    free(per_thread);
    return 0;
}
